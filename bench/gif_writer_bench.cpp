// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Feeds an uncompressed ART file straight to the GIF writer, one scan line
// per call, as the converter's driver does: 8192-byte stream buffers on both
// files, one line buffer of the stored row length.
//
//   gif_writer_bench IN.art OUT.gif
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "writers/gif.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s IN.art OUT.gif\n", argv[0]);
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!in || !out) {
        std::perror("open");
        return 1;
    }
    std::setvbuf(in, nullptr, _IOFBF, 8192);
    std::setvbuf(out, nullptr, _IOFBF, 8192);
    unsigned char h[8];
    if (std::fread(h, 1, 8, in) != 8 || h[0] != 0 || h[1] != 0) {
        std::fprintf(stderr, "not an uncompressed ART file\n");
        return 1;
    }
    ImageInfo info;
    info.width = static_cast<std::uint16_t>(h[2] | h[3] << 8);
    info.height = static_cast<std::uint16_t>(h[6] | h[7] << 8);
    info.x_density = info.y_density = 72;
    info.is_art = 1;
    info.even_padded = 1;
    std::size_t row_bytes = (info.width + 7u) / 8u;
    row_bytes += row_bytes % 2;
    std::vector<std::uint8_t> line(row_bytes);
    gif::State writer;
    Status s = gif::write_header(writer, info, 0, out);
    for (unsigned y = 0; s == 0 && y < info.height; ++y) {
        if (std::fread(line.data(), 1, row_bytes, in) != row_bytes) {
            std::fprintf(stderr, "short read\n");
            return 1;
        }
        const RowPosition position = y == 0 ? First : (y + 1 == info.height ? Last : Middle);
        s = gif::write_image_data(writer, info, 0, line.data(), position, 1, 0, out);
    }
    if (s == 0) s = gif::write_trailer(writer, info, 0, out);
    if (s != 0 || std::fclose(out) != 0) {
        std::fprintf(stderr, "write failed: %u\n", s);
        return 1;
    }
    std::fclose(in);
    return 0;
}
