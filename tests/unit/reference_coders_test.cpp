// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The fast coders held to the plain ones kept beside them: the PCX line
// coder to write_pcx_run called run by run, and the GIF writer (64-pixel
// words, the two-valued LZW walk, a pause after every call) to the
// function-pointer lzw_encode fed one pixel at a time. Each pair must write
// the same bytes.
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "support/output_decoders.h"
#include "support/support.h"
#include "writers/gif.h"
#include "writers/lzw.h"
#include "writers/pcx.h"
#include "writers/pcx_run.h"
#include "writers/writer_kit.h"

namespace {

// What `write` puts into a new file under `dir`, read back once it is closed.
template <class Write>
Bytes written(const TempDir& dir, const std::string& name, Write&& write) {
    const std::string path = dir / name;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    EXPECT_NE(out, nullptr) << path;
    if (out == nullptr) return {};
    write(out);
    EXPECT_EQ(std::fclose(out), 0) << path;
    return read_file(path);
}

std::string first_difference(const Bytes& a, const Bytes& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return "first difference at byte " + std::to_string(i) + " (sizes " + std::to_string(a.size()) +
           " and " + std::to_string(b.size()) + ")";
}

// ---------------------------------------------------------------- PCX

constexpr std::size_t LONGEST_RUN = 63;  // the most a run's count byte holds

// The plain line coder: the line made white-set as the writer makes it, cut
// into runs of equal bytes of at most 63, each put with write_pcx_run, then
// the padding byte of an odd count as a run of its own.
void write_line_run_by_run(const Bytes& line, const ImageInfo& info, int reverse, std::FILE* out) {
    Bytes white = line;
    copy_white_set(white.data(), line.data(), static_cast<std::uint16_t>(white.size()), info, reverse);
    for (std::size_t p = 0; p < white.size();) {
        std::size_t q = p + 1;
        while (q < white.size() && white[q] == white[p] && q - p < LONGEST_RUN) ++q;
        EXPECT_NE(pcx::write_pcx_run(white[p], static_cast<unsigned>(q - p), out), 0);
        p = q;
    }
    if (white.size() % 2 != 0) {
        const std::uint8_t padding = inverts_for_white_set(info, reverse) ? 0xFF : 0x00;
        EXPECT_NE(pcx::write_pcx_run(padding, 1, out), 0);
    }
}

struct PcxLine {
    std::string name;
    std::uint16_t width;
    Bytes bytes;  // ceil(width / 8) of them, junk in any padding bits
};

// A line of these bytes, `padding_bits` of its last byte beyond the width.
PcxLine line(std::string name, Bytes bytes, unsigned padding_bits = 0) {
    const auto width = static_cast<std::uint16_t>(8 * bytes.size() - padding_bits);
    return {std::move(name), width, std::move(bytes)};
}

Bytes run(std::size_t n, std::uint8_t value) { return Bytes(n, value); }

// Random bytes: any byte when `values` is 256, else drawn from the first
// `values` of a small palette, so that runs come often.
Bytes random_bytes(std::size_t count, std::uint32_t seed, unsigned values = 256) {
    static const Bytes palette = {0x00, 0xFF, 0xC3, 0x12, 0xC0, 0x3F, 0xBF, 0x55};
    std::mt19937 random(seed);
    Bytes b(count);
    for (auto& v : b) {
        const unsigned r = random() % values;
        v = static_cast<std::uint8_t>(values <= palette.size() ? palette[r] : r);
    }
    return b;
}

// A busy stretch: no byte equals the one before it.
Bytes busy(std::size_t count, std::uint32_t seed) {
    Bytes b = random_bytes(count, seed);
    for (std::size_t i = 1; i < b.size(); ++i) {
        if (b[i] == b[i - 1]) b[i] = static_cast<std::uint8_t>(b[i] + 1);
    }
    return b;
}

Bytes alternating(std::size_t count, std::uint8_t a, std::uint8_t b) {
    Bytes out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = i % 2 ? b : a;
    return out;
}

std::vector<PcxLine> pcx_lines() {
    std::vector<PcxLine> lines = {
        line("all 00, 576", run(72, 0x00)),
        line("all FF, 640", run(80, 0xFF)),
        line("all 55, widest", run(8190, 0x55)),
        line("all C7, odd count", run(101, 0xC7)),
        line("alternating 55 AA", alternating(100, 0x55, 0xAA)),
        line("alternating C0 3F", alternating(99, 0xC0, 0x3F)),
        line("alternating FF 00", alternating(8190, 0xFF, 0x00)),
        line("each byte from C0 up once", [] {
            Bytes b;
            for (unsigned v = 0xC0; v <= 0xFF; ++v) b.push_back(static_cast<std::uint8_t>(v));
            return b;
        }()),
        line("each byte from C0 up twice", [] {
            Bytes b;
            for (unsigned v = 0xC0; v <= 0xFF; ++v) b = b + run(2, static_cast<std::uint8_t>(v));
            return b;
        }()),
        line("width 1, set", {0x80}, 7),
        line("width 1, clear, junk padding", {0x55}, 7),
        line("width 9", {0xC3, 0x7F}, 7),
        line("width 15", {0x12, 0x35}, 1),
        line("width 100, busy", busy(13, 3), 4),
        line("width 100, one value", run(13, 0x00), 4),
        line("width 2041", random_bytes(256, 4), 7),
        line("width 2055, odd count", random_bytes(256, 5, 3) + Bytes{0x81}, 1),
    };
    for (std::size_t n : {1, 2, 8, 9, 62, 63, 64, 65, 126, 127, 189}) {
        const std::string of = "run of " + std::to_string(n);
        lines.push_back(line(of + " 12 alone", run(n, 0x12)));
        lines.push_back(line(of + " C7 amid busy bytes", busy(11, 7) + run(n, 0xC7) + busy(13, 8)));
        lines.push_back(line(of + " 00 at the end", busy(17, 9) + run(n, 0x00)));
        lines.push_back(line(of + " FF, then a different run", run(n, 0xFF) + run(n, 0xFE)));
    }
    // One equal pair among bytes that all differ (some below 0xC0, some
    // above), at every position in and around the eight coded at once.
    for (std::size_t k = 0; k + 1 < 26; ++k) {
        Bytes b(26);
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(0xA0 + 3 * i);
        b[k + 1] = b[k];
        lines.push_back(line("a pair at " + std::to_string(k), b));
    }
    for (std::size_t bytes : {1, 7, 8, 9, 10, 16, 17, 72, 255, 8190}) {
        for (unsigned values : {256u, 3u, 2u}) {
            lines.push_back(line("random " + std::to_string(bytes) + " bytes of " + std::to_string(values) +
                                     " values",
                                 random_bytes(bytes, static_cast<std::uint32_t>(bytes * 7 + values), values),
                                 bytes % 3));
        }
    }
    return lines;
}

TEST(ReferenceCoders, PcxLineCoderCodesLikeWritePcxRun) {
    struct Polarity {
        std::uint8_t is_art;
        int reverse;
    };
    const Polarity polarities[] = {{1, 0}, {0, 0}, {1, 1}};
    TempDir dir;
    for (const PcxLine& l : pcx_lines()) {
        ASSERT_EQ(l.bytes.size(), line_bytes(l.width)) << l.name;
        for (const Polarity& p : polarities) {
            ImageInfo info;
            info.width = l.width;
            info.height = 1;
            info.is_art = p.is_art;
            info.even_padded = p.is_art;
            const std::string what =
                l.name + (p.is_art ? ", art" : ", black-set") + (p.reverse ? ", reverse" : "");
            const Bytes fast = written(dir, "fast", [&](std::FILE* out) {
                EXPECT_EQ(pcx::write_image_data(info, p.reverse, l.bytes.data(), Middle, 1, 0, out), 0)
                    << what;
            });
            const Bytes plain = written(dir, "plain", [&](std::FILE* out) {
                write_line_run_by_run(l.bytes, info, p.reverse, out);
            });
            ASSERT_FALSE(plain.empty()) << what;
            EXPECT_EQ(fast, plain) << what << ": " << first_difference(fast, plain);
        }
    }
}

// ---------------------------------------------------------------- GIF

constexpr unsigned CLEAR_CODE = 4;  // of minimum code size 2, the GIF writer's

// The plain encoder's source and sink: one pixel, one byte a call.
struct PlainFeed {
    const Bytes* pixels = nullptr;
    std::size_t next = 0;
    Bytes out;
};
PlainFeed plain;

int plain_pixel() {
    return plain.next < plain.pixels->size() ? (*plain.pixels)[plain.next++] : lzw::SOURCE_END;
}

int plain_byte(std::uint8_t byte) {
    plain.out.push_back(byte);
    return 0;
}

// The code stream of `pixels` from the function-pointer encoder, in one call.
Bytes plain_stream(const Bytes& pixels) {
    plain = PlainFeed{};
    plain.pixels = &pixels;
    const lzw::PixelSource source = plain_pixel;
    const lzw::ByteSink sink = plain_byte;
    lzw::Encoder encoder;
    EXPECT_EQ(lzw::lzw_encode(encoder, 2, lzw::MODE_START, source, sink), 0);
    return plain.out;
}

Bitmap drawn(int width, int height, bool (*black)(int x, int y)) {
    Bitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) b.at(x, y) = black(x, y) ? 1 : 0;
    return b;
}

struct GifCase {
    const char* name;
    Bitmap picture;
    std::uint8_t is_art;       // else a set bit is black
    int reverse;
    unsigned rows_per_call;    // of the calls between the first row and the last
    int least_table_fills;     // clear codes after the first that the stream must hold
};

std::vector<GifCase> gif_cases() {
    return {
        {"noise 100 x 50", make_noise(100, 50, 1), 1, 0, 1, 0},
        {"noise 2041 x 200, filling the table", make_noise(2041, 200, 2), 1, 0, 1, 5},
        {"noise 2041 x 200, black-set, reverse", make_noise(2041, 200, 3), 0, 1, 1, 5},
        {"noise 576 x 90, rows in fives", make_noise(576, 90, 4), 1, 0, 5, 1},
        {"solid white 576 x 720", make_solid(576, 720, false), 0, 0, 1, 0},
        {"solid black 304 x 300", make_solid(304, 300, true), 1, 0, 7, 0},
        {"vertical stripes of 3, 2041 x 40", drawn(2041, 40, [](int x, int) { return x % 6 < 3; }),
         1, 0, 1, 0},
        {"horizontal stripes, 64 x 64", drawn(64, 64, [](int, int y) { return y % 2 == 1; }), 1, 0, 1, 0},
        {"checkerboard of 8, 200 x 200",
         drawn(200, 200, [](int x, int y) { return (x / 8 + y / 8) % 2 == 0; }), 0, 0, 3, 0},
        {"width 1, noise", make_noise(1, 3000, 5), 1, 0, 1, 0},
        {"width 1, noise in sevens", make_noise(1, 3000, 6), 1, 0, 7, 0},
        {"width 1, solid", make_solid(1, 500, false), 1, 0, 1, 0},
        {"width 2, noise", make_noise(2, 2000, 7), 0, 0, 1, 0},
        {"width 2041, noise, one row", make_noise(2041, 1, 8), 1, 0, 1, 0},
        {"width 1, one row", make_solid(1, 1, true), 1, 0, 1, 0},
    };
}

// Rows as the driver hands them over: set bit white (ART) or black, junk in
// the padding bits, and for ART the pad byte of an odd count, back to back.
Bytes driver_lines(const GifCase& c, std::size_t& stride) {
    Bytes all;
    for (int y = 0; y < c.picture.height; ++y) {
        Bytes row = pack_row(c.picture, y, c.is_art == 0, y % 2);
        if (c.is_art && row.size() % 2 != 0) row.push_back(static_cast<std::uint8_t>(0xA5 ^ y));
        stride = row.size();
        all = all + row;
    }
    return all;
}

TEST(ReferenceCoders, GifWriterCodesLikeThePlainEncoder) {
    TempDir dir;
    for (const GifCase& c : gif_cases()) {
        ImageInfo info;
        info.width = static_cast<std::uint16_t>(c.picture.width);
        info.height = static_cast<std::uint16_t>(c.picture.height);
        info.is_art = c.is_art;
        info.even_padded = c.is_art;
        std::size_t stride = 0;
        const Bytes lines = driver_lines(c, stride);
        const Bytes file = written(dir, "fast.gif", [&](std::FILE* out) {
            gif::State writer;
            ASSERT_EQ(gif::write_header(writer, info, 0, out), 0) << c.name;
            ASSERT_EQ(gif::write_image_data(writer, info, c.reverse, lines.data(), First, 1, 0, out), 0) << c.name;
            // The rows between the first and the last in calls of rows_per_call,
            // then the last row alone.
            const std::size_t height = info.height;
            for (std::size_t y = 1; y < height;) {
                const std::size_t count =
                    y + 1 == height ? 1 : std::min<std::size_t>(c.rows_per_call, height - 1 - y);
                const RowPosition position = y + count == height ? Last : Middle;
                ASSERT_EQ(gif::write_image_data(writer, info, c.reverse, lines.data() + y * stride, position,
                                                static_cast<std::uint16_t>(count), 0, out),
                          0)
                    << c.name << ", row " << y;
                y += count;
            }
            ASSERT_EQ(gif::write_trailer(writer, info, 0, out), 0) << c.name;
        });
        const GifImageData fast = gif_image_data(file);
        ASSERT_TRUE(fast.ok) << c.name << ": " << fast.error;
        ASSERT_EQ(fast.min_code_size, 2u) << c.name;

        // Index 1 is white; reverse video swaps the two.
        Bytes pixels;
        for (std::uint8_t black : c.picture.black) {
            pixels.push_back(static_cast<std::uint8_t>(c.reverse ? black : 1 - black));
        }
        const Bytes reference = plain_stream(pixels);
        EXPECT_EQ(fast.stream, reference) << c.name << ": " << first_difference(fast.stream, reference);

        const LzwDecoded back = decode_lzw(reference, 2);
        ASSERT_TRUE(back.ok) << c.name << ": " << back.error;
        EXPECT_EQ(back.pixels, pixels) << c.name;
        if (c.least_table_fills > 0) {
            int clears = 0;
            for (std::size_t i = 1; i < back.codes.size(); ++i) {
                clears += back.codes[i].code == CLEAR_CODE;
            }
            EXPECT_GE(clears, c.least_table_fills) << c.name;
        }
    }
}

}  // namespace
