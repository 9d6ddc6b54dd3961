// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Makes the pictures the benchmarks convert.
//
//   make_inputs noise W H SEED PBM PACKED
//       A noise picture of W x H pixels (each pixel black or white with even
//       odds), written at once as a PBM (P4, a set bit black) and as an ART
//       file of the run-length kind (FF FF header, 72 x 72 per inch, a set bit
//       white). Either path may be "-" to skip that file. The picture is made
//       and written one row at a time, so any size takes a few kilobytes; W
//       should be a multiple of 8 for the two files to hold the same pixels
//       (a run-length ART picture is as wide as its rows' whole bytes).
//   make_inputs batch DIR COUNT
//       COUNT noise pictures of 100 x 100, each as DIR/pNNNN.art (uncompressed
//       ART) and DIR/pNNNN.pbm, every one with its own seed.
//   make_inputs mac MAC PBM
//       One 576 x 720 MacPaint page of noise without a MacBinary header, and
//       the same page as a PBM.
//   make_inputs clipart ART PBM
//       One 576 x 720 page as clip art looks: mostly white, a frame, ruled
//       lines, circles and rows of letter-like strokes; as an uncompressed
//       ART file and as a PBM.
//   make_inputs archive DIR COUNT [W H]
//       COUNT pictures of line art as a clip-art archive holds them, each as
//       DIR/cNNNN.art (uncompressed ART, white padding): outlines, discs,
//       boxes, strokes and rows of letter-like marks on white, from 88 x 52
//       (two in five of them, the commonest clip-art size) up to 640 x 480,
//       the others' sides spread evenly on a log scale; given W and H, all of
//       them W x H.
//   make_inputs sheet W H ART PBM
//       One W x H sheet tiled with 64 line-art pictures of 500 x 400, written
//       one row at a time as a run-length ART file and as a PBM (either may
//       be "-"); W should be a multiple of 8.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/fixtures.h"

namespace {

// xorshift64: fast enough for a 400-megapixel picture, and reproducible.
struct NoiseBytes {
    std::uint64_t state;
    std::uint8_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<std::uint8_t>(state >> 32);
    }
    // A number from 0 to n - 1.
    int below(int n) {
        next();
        return static_cast<int>((state >> 16) % static_cast<std::uint64_t>(n));
    }
};

std::FILE* create(const char* path) {
    if (std::strcmp(path, "-") == 0) return nullptr;
    std::FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::perror(path);
        std::exit(1);
    }
    std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
    return f;
}

bool finish(std::FILE* f) { return f == nullptr || (std::ferror(f) == 0 && std::fclose(f) == 0); }

void put16le(Bytes& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

int make_noise_files(long width, long height, std::uint64_t seed, const char* pbm_path,
                     const char* packed_path) {
    if (width < 1 || width > 65535 || height < 1 || height > 65535) {
        std::fprintf(stderr, "width and height must be 1 to 65535\n");
        return 2;
    }
    std::FILE* pbm = create(pbm_path);
    std::FILE* packed = create(packed_path);
    if (pbm) std::fprintf(pbm, "P4\n%ld %ld\n", width, height);
    if (packed) {
        Bytes header = {0xFF, 0xFF};
        put16le(header, 72);
        put16le(header, 72);
        put16le(header, static_cast<unsigned>(width));
        put16le(header, static_cast<unsigned>(height));
        put16le(header, 0);
        std::fwrite(header.data(), 1, header.size(), packed);
    }
    const std::size_t row_bytes = static_cast<std::size_t>((width + 7) / 8);
    const unsigned pad_bits = static_cast<unsigned>(row_bytes * 8 - static_cast<std::size_t>(width));
    NoiseBytes noise{seed ? seed : 1};
    Bytes black_row(row_bytes), white_row(row_bytes);
    for (long y = 0; y < height; ++y) {
        for (std::size_t i = 0; i < row_bytes; ++i) {
            black_row[i] = noise.next();
            white_row[i] = static_cast<std::uint8_t>(~black_row[i]);
        }
        black_row[row_bytes - 1] &= static_cast<std::uint8_t>(0xFF << pad_bits);  // PBM pads with 0
        if (pbm) std::fwrite(black_row.data(), 1, row_bytes, pbm);
        if (packed) {
            Bytes coded = packbits(white_row);
            std::fwrite(coded.data(), 1, coded.size(), packed);
        }
    }
    if (!finish(pbm) || !finish(packed)) {
        std::perror("write");
        return 1;
    }
    return 0;
}

bool write_bytes(const std::string& path, const void* data, std::size_t size) {
    std::FILE* f = create(path.c_str());
    std::fwrite(data, 1, size, f);
    return finish(f);
}

int make_batch(const std::string& dir, long count) {
    for (long n = 1; n <= count; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/p%04ld", n);
        Bitmap picture = make_noise(100, 100, static_cast<std::uint32_t>(n) * 2654435761u);
        Bytes art = art_plain(picture);
        std::string pbm = to_pbm(picture);
        if (!write_bytes(dir + name + ".art", art.data(), art.size()) ||
            !write_bytes(dir + name + ".pbm", pbm.data(), pbm.size())) {
            std::perror("write");
            return 1;
        }
    }
    return 0;
}

int make_mac(const char* mac_path, const char* pbm_path) {
    Bitmap page = make_noise(576, 720, 12345);
    Bytes mac = macpaint(page, false);
    std::string pbm = to_pbm(page);
    if (!write_bytes(mac_path, mac.data(), mac.size()) || !write_bytes(pbm_path, pbm.data(), pbm.size())) {
        std::perror("write");
        return 1;
    }
    return 0;
}

// A page of line art: the kind of picture most First Publisher files hold,
// where a compressor meets long white runs and short strokes.
Bitmap clip_art_page() {
    Bitmap page(576, 720);
    auto set = [&](int x, int y) {
        if (x >= 0 && x < page.width && y >= 0 && y < page.height) page.black[static_cast<std::size_t>(y) * 576 + x] = 1;
    };
    for (int x = 20; x < 556; ++x)
        for (int t = 0; t < 3; ++t) set(x, 20 + t), set(x, 697 + t);
    for (int y = 20; y < 700; ++y)
        for (int t = 0; t < 3; ++t) set(20 + t, y), set(553 + t, y);
    for (int y = 80; y < 700; y += 96)
        for (int x = 40; x < 536; ++x) set(x, y);
    for (int c = 0; c < 4; ++c) {
        const int cx = 110 + c * 120, cy = 200, r = 40 + 6 * c;
        for (int a = 0; a < 2000; ++a) {
            const double t = a * 3.14159265358979 / 1000;
            set(cx + static_cast<int>(r * std::cos(t)), cy + static_cast<int>(r * std::sin(t)));
        }
    }
    // Rows of text: letters of vertical, horizontal and slanted strokes.
    NoiseBytes choice{7};
    for (int line = 0; line < 30; ++line) {
        const int top = 300 + line * 13;
        if (top + 9 > 690) break;
        for (int x = 40; x + 6 < 536; x += 8) {
            const std::uint8_t shape = choice.next();
            if ((shape & 7) == 0) continue;  // a space
            if (shape & 8) for (int y = 0; y < 9; ++y) set(x, top + y);
            if (shape & 16) for (int y = 0; y < 9; ++y) set(x + 5, top + y);
            if (shape & 32) for (int i = 0; i < 6; ++i) set(x + i, top);
            if (shape & 64) for (int i = 0; i < 6; ++i) set(x + i, top + 8);
            if (shape & 128) for (int i = 0; i < 6; ++i) set(x + i, top + 8 - i);
        }
    }
    return page;
}

int make_clip_art(const char* art_path, const char* pbm_path) {
    Bitmap page = clip_art_page();
    Bytes art = art_plain(page);
    std::string pbm = to_pbm(page);
    if (!write_bytes(art_path, art.data(), art.size()) || !write_bytes(pbm_path, pbm.data(), pbm.size())) {
        std::perror("write");
        return 1;
    }
    return 0;
}

// One picture of line art: what a clip-art file holds, where a compressor
// meets long white runs, outlines and short strokes. Reproducible from seed.
Bitmap line_art(int width, int height, std::uint64_t seed) {
    Bitmap b(width, height);
    NoiseBytes pick{seed * 0x9E3779B97F4A7C15ull + 1};
    auto set = [&](int x, int y) {
        if (x >= 0 && x < width && y >= 0 && y < height) b.at(x, y) = 1;
    };
    auto dot = [&](int x, int y, int pen) {
        for (int i = 0; i < pen; ++i)
            for (int j = 0; j < pen; ++j) set(x + i, y + j);
    };
    auto line = [&](int x0, int y0, int x1, int y1, int pen) {
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
        for (int s = 0; s <= steps; ++s) dot(x0 + (x1 - x0) * s / steps, y0 + (y1 - y0) * s / steps, pen);
    };
    if (pick.below(2)) {  // a frame
        const int pen = 1 + pick.below(3);
        line(0, 0, width - 1, 0, pen), line(0, height - pen, width - 1, height - pen, pen);
        line(0, 0, 0, height - 1, pen), line(width - pen, 0, width - pen, height - 1, pen);
    }
    const int shapes = 2 + width * height / 15000;
    for (int n = 0; n < shapes; ++n) {
        const int cx = pick.below(width), cy = pick.below(height);
        const int rx = 4 + pick.below(std::max(1, width / 4)), ry = 4 + pick.below(std::max(1, height / 4));
        const int pen = 1 + pick.below(3);
        switch (pick.below(5)) {
        case 0:  // an outline of an ellipse
            for (int a = 0; a < 4 * (rx + ry); ++a) {
                const double t = a * 3.14159265358979 / (2 * (rx + ry));
                dot(cx + static_cast<int>(rx * std::cos(t)), cy + static_cast<int>(ry * std::sin(t)), pen);
            }
            break;
        case 1:  // a disc
            for (int y = -ry / 2; y <= ry / 2; ++y)
                for (int x = -ry / 2; x <= ry / 2; ++x)
                    if (4 * (x * x + y * y) <= ry * ry) set(cx + x, cy + y);
            break;
        case 2:  // a box
            line(cx - rx, cy - ry, cx + rx, cy - ry, pen), line(cx - rx, cy + ry, cx + rx, cy + ry, pen);
            line(cx - rx, cy - ry, cx - rx, cy + ry, pen), line(cx + rx, cy - ry, cx + rx, cy + ry, pen);
            break;
        case 3:  // a stroke
            line(cx, cy, pick.below(width), pick.below(height), pen);
            break;
        default:  // a hatched band
            for (int x = cx - rx; x < cx + rx; x += 3 + pen) line(x, cy - ry / 3, x + ry / 3, cy + ry / 3, 1);
            break;
        }
    }
    // A few rows of text: letters of vertical, horizontal and slanted strokes.
    const int rows = height >= 24 ? 1 + pick.below(std::max(1, height / 40)) : 0;
    for (int r = 0; r < rows; ++r) {
        const int top = pick.below(height - 10), left = pick.below(std::max(1, width / 3));
        const int right = std::min(width - 7, left + 40 + pick.below(width));
        for (int x = left; x < right; x += 8) {
            const std::uint8_t shape = pick.next();
            if ((shape & 7) == 0) continue;  // a space
            if (shape & 8) line(x, top, x, top + 8, 1);
            if (shape & 16) line(x + 5, top, x + 5, top + 8, 1);
            if (shape & 32) line(x, top, x + 5, top, 1);
            if (shape & 64) line(x, top + 8, x + 5, top + 8, 1);
            if (shape & 128) line(x, top + 8, x + 5, top + 3, 1);
        }
    }
    return b;
}

int make_archive(const std::string& dir, long count, int fixed_width, int fixed_height) {
    NoiseBytes size{2027};
    for (long n = 1; n <= count; ++n) {
        int width = 88, height = 52;
        if (fixed_width) {
            width = fixed_width, height = fixed_height;
        } else if (size.below(5) >= 2) {  // sizes spread evenly on a log scale
            width = static_cast<int>(88 * std::pow(640.0 / 88, size.below(1001) / 1000.0));
            height = static_cast<int>(52 * std::pow(480.0 / 52, size.below(1001) / 1000.0));
        }
        char name[32];
        std::snprintf(name, sizeof name, "/c%04ld.art", n);
        Bytes art = art_plain(line_art(width, height, static_cast<std::uint64_t>(n)), false);
        if (!write_bytes(dir + name, art.data(), art.size())) {
            std::perror("write");
            return 1;
        }
    }
    return 0;
}

// The sheet is made one row at a time from its tiles, so any size takes
// no more than the tiles.
int make_sheet(long width, long height, const char* art_path, const char* pbm_path) {
    constexpr int TILE_W = 500, TILE_H = 400, TILES = 64;
    if (width < 8 || width > 65535 || height < 1 || height > 65535 || width % 8) {
        std::fprintf(stderr, "width a multiple of 8 up to 65528, height 1 to 65535\n");
        return 2;
    }
    std::vector<Bitmap> tiles;
    for (int t = 0; t < TILES; ++t) tiles.push_back(line_art(TILE_W, TILE_H, 5000 + t));
    std::FILE* art = create(art_path);
    std::FILE* pbm = create(pbm_path);
    if (pbm) std::fprintf(pbm, "P4\n%ld %ld\n", width, height);
    if (art) {
        Bytes header = {0xFF, 0xFF};
        for (unsigned v : {72u, 72u, static_cast<unsigned>(width), static_cast<unsigned>(height), 0u}) put16le(header, v);
        std::fwrite(header.data(), 1, header.size(), art);
    }
    const std::size_t row_bytes = static_cast<std::size_t>(width / 8);
    Bytes black_row(row_bytes), white_row(row_bytes);
    for (long y = 0; y < height; ++y) {
        const long band = y / TILE_H;
        const int ty = static_cast<int>(y % TILE_H);
        for (std::size_t i = 0; i < row_bytes; ++i) {
            std::uint8_t byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const long x = static_cast<long>(i) * 8 + bit;
                const Bitmap& tile = tiles[static_cast<std::size_t>((band * 7 + x / TILE_W * 3) % TILES)];
                byte = static_cast<std::uint8_t>(byte << 1 | tile.at(static_cast<int>(x % TILE_W), ty));
            }
            black_row[i] = byte;
            white_row[i] = static_cast<std::uint8_t>(~byte);
        }
        if (pbm) std::fwrite(black_row.data(), 1, row_bytes, pbm);
        if (art) {
            Bytes coded = packbits(white_row);
            std::fwrite(coded.data(), 1, coded.size(), art);
        }
    }
    if (!finish(pbm) || !finish(art)) {
        std::perror("write");
        return 1;
    }
    return 0;
}

int usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s noise W H SEED PBM|- PACKED|-\n"
                 "       %s batch DIR COUNT\n"
                 "       %s mac MAC PBM\n"
                 "       %s clipart ART PBM\n"
                 "       %s archive DIR COUNT [W H]\n"
                 "       %s sheet W H ART|- PBM|-\n",
                 program, program, program, program, program, program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage(argv[0]);
    const std::string what = argv[1];
    if (what == "noise" && argc == 7)
        return make_noise_files(std::atol(argv[2]), std::atol(argv[3]), std::strtoull(argv[4], nullptr, 10),
                                argv[5], argv[6]);
    if (what == "batch" && argc == 4) return make_batch(argv[2], std::atol(argv[3]));
    if (what == "mac" && argc == 4) return make_mac(argv[2], argv[3]);
    if (what == "clipart" && argc == 4) return make_clip_art(argv[2], argv[3]);
    if (what == "archive" && argc == 4) return make_archive(argv[2], std::atol(argv[3]), 0, 0);
    if (what == "archive" && argc == 6)
        return make_archive(argv[2], std::atol(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    if (what == "sheet" && argc == 6) return make_sheet(std::atol(argv[2]), std::atol(argv[3]), argv[4], argv[5]);
    return usage(argv[0]);
}
