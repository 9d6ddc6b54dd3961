// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The floor of an archive run to PNG that no file work can lower: zlib's
// deflate of every picture's image data at the default level, with the
// window and memory level the PNG writer picks, row by row as libspng hands
// the rows over, in memory, with no file opened while the clock runs.
//
//   deflate_floor DIRECTORY [RUNS]     (the .art files of DIRECTORY; RUNS 5)
//
// The pictures are read and their PNG image data (a filter byte of 0 and the
// white-set row, as the writer makes it) built before the timing; the best
// of RUNS passes over all of them is printed with the deflated bytes, which
// are the sum of the PNG files' IDAT data.
#include <dirent.h>
#include <strings.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pixshift/pixshift.h"
#include "writers/png_stream.h"

namespace {

constexpr int DEFAULT_LEVEL = 6;  // the PNG writer's

struct ImageData {
    std::vector<std::uint8_t> bytes;  // every row with its filter byte
    std::size_t row_bytes = 0;        // a row's bytes after the filter byte
};

bool is_art_name(const char* name) {
    const std::size_t n = std::strlen(name);
    return n > 4 && strcasecmp(name + n - 4, ".art") == 0;
}

// The PNG image data of one ART file; false when it cannot be read.
bool read_image_data(const std::string& path, ImageData& data) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    Picture picture;
    bool read = !read_picture_header(in, NamedKind::Art, 0, 0, picture);
    const ImageInfo& info = picture.info;
    data.row_bytes = line_bytes(info.width);
    read = read && data.row_bytes > 0 && info.height > 0;
    std::vector<std::uint8_t> row(picture.source.row_length);
    for (unsigned y = 0; read && y < info.height; ++y) {
        read = read_picture_row(picture.source, row.data());
        data.bytes.push_back(0);
        const std::size_t at = data.bytes.size();
        data.bytes.resize(at + data.row_bytes);
        std::memcpy(data.bytes.data() + at, row.data(), data.row_bytes);
        make_white_set(data.bytes.data() + at, static_cast<std::uint16_t>(data.row_bytes), info);
    }
    std::fclose(in);
    return read;
}

// Deflates one picture's data row by row; returns the deflated bytes, or
// -1 when zlib fails.
long deflate_rows(const ImageData& data, std::vector<std::uint8_t>& out) {
    const png::DeflateSizes sizes = png::deflate_sizes(data.bytes.size());
    z_stream z{};
    if (deflateInit2(&z, DEFAULT_LEVEL, Z_DEFLATED, sizes.window_bits, sizes.memory_level, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return -1;
    const std::size_t bound = deflateBound(&z, data.bytes.size());
    if (out.size() < bound) out.resize(bound);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const std::size_t stride = 1 + data.row_bytes;
    int result = Z_OK;
    for (std::size_t at = 0; result == Z_OK && at < data.bytes.size(); at += stride) {
        z.next_in = const_cast<Bytef*>(data.bytes.data() + at);
        z.avail_in = static_cast<uInt>(stride);
        result = deflate(&z, Z_NO_FLUSH);
    }
    if (result == Z_OK) result = deflate(&z, Z_FINISH);
    const long size = result == Z_STREAM_END ? static_cast<long>(z.total_out) : -1;
    deflateEnd(&z);
    return size;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s DIRECTORY [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc == 3 ? std::atoi(argv[2]) : 5;
    DIR* dir = opendir(argv[1]);
    if (!dir) {
        std::perror(argv[1]);
        return 1;
    }
    std::vector<ImageData> pictures;
    std::size_t data_bytes = 0;
    while (dirent* entry = readdir(dir)) {
        if (!is_art_name(entry->d_name)) continue;
        ImageData data;
        if (!read_image_data(std::string(argv[1]) + "/" + entry->d_name, data)) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], entry->d_name);
            return 1;
        }
        data_bytes += data.bytes.size();
        pictures.push_back(std::move(data));
    }
    closedir(dir);

    std::vector<std::uint8_t> out;
    double best = -1;
    long deflated = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        deflated = 0;
        for (const ImageData& data : pictures) {
            const long size = deflate_rows(data, out);
            if (size < 0) {
                std::fprintf(stderr, "%s: zlib failed\n", argv[0]);
                return 1;
            }
            deflated += size;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (best < 0 || seconds < best) best = seconds;
    }
    std::printf("%zu pictures, %zu bytes of image data, %ld deflated, best of %d: %.4f s\n", pictures.size(),
                data_bytes, deflated, runs, best);
    return 0;
}
