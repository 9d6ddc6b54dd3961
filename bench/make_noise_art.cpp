// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Makes one noise picture twice: as a PBM (a set bit black) and as an
// uncompressed ART file (header 00 00, width, 0, height; a set bit white,
// rows padded to an even byte count), for timing converters on the same
// pixels.
//
//   make_noise_art WIDTH HEIGHT OUT.pbm OUT.art [SEED]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT OUT.pbm OUT.art [SEED]\n", argv[0]);
        return 2;
    }
    const long width = std::atol(argv[1]);
    const long height = std::atol(argv[2]);
    if (width < 1 || width > 65535 || height < 1 || height > 65535) {
        std::fprintf(stderr, "width and height must be 1 to 65535\n");
        return 2;
    }
    std::uint64_t state = argc > 5 ? std::strtoull(argv[5], nullptr, 10) : 88172645463325252ull;
    if (state == 0) state = 1;
    std::FILE* pbm = std::fopen(argv[3], "wb");
    std::FILE* art = std::fopen(argv[4], "wb");
    if (!pbm || !art) {
        std::perror("open");
        return 1;
    }
    std::fprintf(pbm, "P4\n%ld %ld\n", width, height);
    const unsigned char header[8] = {0, 0,
                                     static_cast<unsigned char>(width & 0xFF),
                                     static_cast<unsigned char>(width >> 8), 0, 0,
                                     static_cast<unsigned char>(height & 0xFF),
                                     static_cast<unsigned char>(height >> 8)};
    std::fwrite(header, 1, sizeof header, art);
    const std::size_t row_bytes = static_cast<std::size_t>((width + 7) / 8);
    const std::size_t art_bytes = row_bytes + (row_bytes % 2);
    const unsigned pad_bits = static_cast<unsigned>(row_bytes * 8 - width);
    std::vector<unsigned char> row(row_bytes), art_row(art_bytes, 0);
    for (long y = 0; y < height; ++y) {
        for (auto& b : row) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            b = static_cast<unsigned char>(state >> 32);
        }
        row[row_bytes - 1] &= static_cast<unsigned char>(0xFF << pad_bits);  // PBM pads with 0
        for (std::size_t i = 0; i < row_bytes; ++i) art_row[i] = static_cast<unsigned char>(~row[i]);
        std::fwrite(row.data(), 1, row_bytes, pbm);
        std::fwrite(art_row.data(), 1, art_bytes, art);
    }
    const bool ok = std::fclose(pbm) == 0 && std::fclose(art) == 0;
    return ok ? 0 : 1;
}
