// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The fast coders held to plain ones written here or kept beside them, over
// many structured and random lines under every polarity: the PCX line coder
// to write_pcx_run called run by run, the WPG line coder and the Manuscript
// R form to plain coders that walk a line byte by byte and pixel by pixel,
// and the GIF writer (64-pixel words, the two-valued LZW walk, a pause after
// every call) to the function-pointer lzw_encode fed one pixel at a time.
// Each pair must write the same bytes.
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "pixshift/pixshift.h"
#include "support/output_decoders.h"
#include "support/support.h"
#include "writers/gif.h"
#include "writers/lzw.h"
#include "writers/manuscript.h"
#include "writers/pcx.h"
#include "writers/pcx_run.h"
#include "writers/wpg.h"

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

// ---------------------------------------------------------------- Lines

struct Line {
    std::string name;
    std::uint16_t width;
    Bytes bytes;  // ceil(width / 8) of them, junk in any padding bits
};

// A line of these bytes, `padding_bits` of its last byte beyond the width.
Line line(std::string name, Bytes bytes, unsigned padding_bits = 0) {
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

// `count` bytes that all differ from their neighbours (some below 0xC0, some
// above) but for one equal pair at `k`.
Bytes pair_at(std::size_t k, std::size_t count) {
    Bytes b(count);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(0xA0 + 3 * i);
    b[k + 1] = b[k];
    return b;
}

// The lines every byte-run coder meets: solid, alternating and busy lines,
// the widest and the narrowest, padding, and for each of `run_lengths` a run
// alone, amid busy bytes, at the end and against another run; an equal pair
// at every position in and around the eight bytes coded at once; random
// lines of many and of few values.
std::vector<Line> byte_run_lines(std::initializer_list<std::size_t> run_lengths) {
    std::vector<Line> lines = {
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
    for (std::size_t n : run_lengths) {
        const std::string of = "run of " + std::to_string(n);
        lines.push_back(line(of + " 12 alone", run(n, 0x12)));
        lines.push_back(line(of + " C7 amid busy bytes", busy(11, 7) + run(n, 0xC7) + busy(13, 8)));
        lines.push_back(line(of + " FF amid busy bytes", busy(9, 10) + run(n, 0xFF) + busy(3, 11)));
        lines.push_back(line(of + " 00 at the end", busy(17, 9) + run(n, 0x00)));
        lines.push_back(line(of + " FF, then a different run", run(n, 0xFF) + run(n, 0xFE)));
    }
    for (std::size_t k = 0; k + 1 < 26; ++k) lines.push_back(line("a pair at " + std::to_string(k), pair_at(k, 26)));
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

// A line prepared as the writers prepare it, the plain way: the padding bits
// of the last byte given the input's white (set in ART lines, clear in
// others), then every byte complemented when `inverted`.
Bytes prepared(const Line& l, std::uint8_t is_art, bool inverted) {
    Bytes b = l.bytes;
    const unsigned padding = 8 * static_cast<unsigned>(b.size()) - l.width;
    const auto pixels = static_cast<std::uint8_t>((0xFF << padding) & 0xFF);
    if (is_art) b.back() = static_cast<std::uint8_t>(b.back() | ~pixels);
    else b.back() = static_cast<std::uint8_t>(b.back() & pixels);
    if (inverted) {
        for (auto& v : b) v = static_cast<std::uint8_t>(~v);
    }
    return b;
}

struct Polarity {
    std::uint8_t is_art;  // else a set bit is black
    int reverse;
};

// Every line under every polarity: what `fast` and `plain` write of it must
// be the same bytes. Each is called as (dir, info, reverse, line) and gives
// the bytes it coded the line into; info is one line high.
template <class Fast, class Plain>
void expect_same_coding(const std::vector<Line>& lines, Fast&& fast, Plain&& plain) {
    const Polarity polarities[] = {{1, 0}, {0, 0}, {1, 1}, {0, 1}};
    TempDir dir;
    for (const Line& l : lines) {
        ASSERT_EQ(l.bytes.size(), line_bytes(l.width)) << l.name;
        for (const Polarity& p : polarities) {
            ImageInfo info;
            info.width = l.width;
            info.height = 1;
            info.is_art = p.is_art;
            info.even_padded = p.is_art;
            const std::string what =
                l.name + (p.is_art ? ", art" : ", black-set") + (p.reverse ? ", reverse" : "");
            const Bytes fast_bytes = fast(dir, info, p.reverse, l);
            const Bytes plain_bytes = plain(dir, info, p.reverse, l);
            ASSERT_FALSE(plain_bytes.empty()) << what;
            ASSERT_EQ(fast_bytes, plain_bytes) << what << ": " << first_difference(fast_bytes, plain_bytes);
        }
    }
}

// ---------------------------------------------------------------- PCX

constexpr std::size_t PCX_LONGEST_RUN = 63;  // the most a run's count byte holds

// The plain line coder: the line made white-set as the writer makes it, cut
// into runs of equal bytes of at most 63, each put with write_pcx_run, then
// the padding byte of an odd count as a run of its own.
void write_line_run_by_run(const Line& l, const ImageInfo& info, int reverse, std::FILE* out) {
    const bool inverted = (info.is_art != 0) == (reverse != 0);
    const Bytes white = prepared(l, info.is_art, inverted);
    for (std::size_t p = 0; p < white.size();) {
        std::size_t q = p + 1;
        while (q < white.size() && white[q] == white[p] && q - p < PCX_LONGEST_RUN) ++q;
        EXPECT_NE(pcx::write_pcx_run(white[p], static_cast<unsigned>(q - p), out), 0);
        p = q;
    }
    if (white.size() % 2 != 0) {
        const std::uint8_t padding = inverted ? 0xFF : 0x00;
        EXPECT_NE(pcx::write_pcx_run(padding, 1, out), 0);
    }
}

TEST(ReferenceCoders, PcxLineCoderCodesLikeWritePcxRun) {
    expect_same_coding(
        byte_run_lines({1, 2, 8, 9, 62, 63, 64, 65, 126, 127, 189}),
        [](const TempDir& dir, const ImageInfo& info, int reverse, const Line& l) {
            return written(dir, "fast", [&](std::FILE* out) {
                EXPECT_EQ(pcx::write_image_data(info, reverse, l.bytes.data(), Middle, 1, 0, out), 0) << l.name;
            });
        },
        [](const TempDir& dir, const ImageInfo& info, int reverse, const Line& l) {
            return written(dir, "plain", [&](std::FILE* out) { write_line_run_by_run(l, info, reverse, out); });
        });
}

// ---------------------------------------------------------------- WPG

constexpr std::size_t WPG_BITMAP_HEADER = 16;  // the record's header and its five fields

// The plain WPG line coder, a code at a time: a byte opens a literal; the
// next byte equal to the last one taken gives that one back when the
// literal holds more, or else makes a run of it, up to 127 bytes (255 of
// 0xFF); a differing byte ends a run, or joins the literal, which ends at
// 127 bytes.
Bytes wpg_codes(const Bytes& b) {
    Bytes out;
    std::size_t i = 0;
    while (i < b.size()) {
        Bytes literal = {b[i++]};
        unsigned copies = 0;
        while (i < b.size()) {
            if (b[i] == literal.back()) {
                if (literal.size() > 1) {
                    literal.pop_back();
                    --i;
                    break;
                }
                ++i;
                if (++copies == (literal[0] == 0xFF ? 254u : 126u)) break;
            } else {
                if (copies > 0) break;
                literal.push_back(b[i++]);
                if (literal.size() == 127) break;
            }
        }
        if (copies > 0 && literal[0] == 0xFF) {
            out = out + Bytes{0x80, static_cast<std::uint8_t>(copies + 1)};
        } else if (copies > 0) {
            out = out + Bytes{static_cast<std::uint8_t>(0x80 + copies + 1), literal[0]};
        } else {
            out = out + Bytes{static_cast<std::uint8_t>(literal.size())} + literal;
        }
    }
    return out;
}

// Literals that fill up with a pair, or a run of three, at their end and
// around it; lines of 0xFF about the two run limits.
std::vector<Line> wpg_lines() {
    std::vector<Line> lines = byte_run_lines({1, 2, 3, 8, 9, 126, 127, 128, 129, 253, 254, 255, 256, 257, 381, 510});
    for (std::size_t k : {124, 125, 126, 127, 128, 129, 252, 253, 254, 255, 256}) {
        lines.push_back(line("a pair at " + std::to_string(k), pair_at(k, k + 20)));
        Bytes three = pair_at(k, k + 20);
        three[k + 2] = three[k];
        lines.push_back(line("three equal at " + std::to_string(k), three));
        lines.push_back(line("FF pair at " + std::to_string(k), busy(k, 12) + run(2, 0xFF) + busy(5, 13)));
    }
    return lines;
}

TEST(ReferenceCoders, WpgLineCoderCodesLikeThePlainCoder) {
    expect_same_coding(
        wpg_lines(),
        [](const TempDir& dir, const ImageInfo& info, int reverse, const Line& l) {
            const Bytes record = written(dir, "fast.wpg", [&](std::FILE* out) {
                wpg::State state;
                EXPECT_EQ(wpg::write_image_data(state, info, reverse, l.bytes.data(), First, 1, 0, out), 0) << l.name;
            });
            return record.size() < WPG_BITMAP_HEADER ? Bytes{} : Bytes(record.begin() + WPG_BITMAP_HEADER, record.end());
        },
        [](const TempDir&, const ImageInfo& info, int reverse, const Line& l) {
            return wpg_codes(prepared(l, info.is_art, (info.is_art != 0) == (reverse != 0)));
        });
}

// ---------------------------------------------------------------- Manuscript

constexpr unsigned MANUSCRIPT_LONGEST_RUN = 128;

// The plain R form coder, a pixel at a time: a run takes the following
// pixels of its colour up to 128, and goes out as its colour in bit 7 and
// its length modulo 128.
Bytes manuscript_runs(const Bytes& b) {
    Bytes out;
    const std::size_t pixels = 8 * b.size();
    const auto pixel = [&](std::size_t at) { return (b[at / 8] >> (7 - at % 8)) & 1u; };
    for (std::size_t at = 0; at < pixels;) {
        const unsigned colour = pixel(at);
        unsigned length = 1;
        ++at;
        while (at < pixels && pixel(at) == colour && length < MANUSCRIPT_LONGEST_RUN) {
            ++length;
            ++at;
        }
        out.push_back(static_cast<std::uint8_t>(colour << 7 | (length & 0x7F)));
    }
    return out;
}

// `runs` pixel runs of alternating colour, black first when `black`, packed
// from the most significant bit; the bits beyond them are junk.
Line pixel_runs(const std::string& name, const std::vector<unsigned>& runs, bool black) {
    unsigned width = 0;
    for (unsigned r : runs) width += r;
    Bytes b = random_bytes((width + 7) / 8, width);
    unsigned at = 0;
    unsigned colour = black;
    for (unsigned r : runs) {
        for (unsigned i = 0; i < r; ++i, ++at) {
            const auto bit = static_cast<std::uint8_t>(0x80 >> (at % 8));
            b[at / 8] = static_cast<std::uint8_t>(colour ? b[at / 8] | bit : b[at / 8] & ~bit);
        }
        colour ^= 1;
    }
    return {name, static_cast<std::uint16_t>(width), b};
}

// Byte runs about 128 pixels, and pixel runs of the lengths that matter
// ending and beginning at every bit of a byte: first, between others, last.
std::vector<Line> manuscript_lines() {
    std::vector<Line> lines = byte_run_lines({1, 2, 15, 16, 17, 31, 32, 33, 48, 128});
    for (unsigned shift = 1; shift <= 8; ++shift) {
        for (unsigned n : {1, 2, 7, 8, 9, 119, 120, 121, 127, 128, 129, 255, 256, 257, 384, 1000}) {
            for (bool black : {false, true}) {
                const std::string of = "run of " + std::to_string(n) + ", shifted " + std::to_string(shift) +
                                       (black ? ", black first" : ", white first");
                lines.push_back(pixel_runs(of + ", first", {n, shift}, black));
                lines.push_back(pixel_runs(of + ", between", {shift, n, 5, n, 2}, black));
                lines.push_back(pixel_runs(of + ", last", {shift, n}, black));
            }
        }
    }
    return lines;
}

TEST(ReferenceCoders, ManuscriptRunsCodeLikeThePlainCoder) {
    expect_same_coding(
        manuscript_lines(),
        [](const TempDir& dir, const ImageInfo& info, int reverse, const Line& l) {
            return written(dir, "fast.rle", [&](std::FILE* out) {
                EXPECT_EQ(manuscript::write_image_data(info, reverse, l.bytes.data(), Middle, 1, 1, out), 0)
                    << l.name;
            });
        },
        [](const TempDir&, const ImageInfo& info, int reverse, const Line& l) {
            return manuscript_runs(prepared(l, info.is_art, (info.is_art != 0) != (reverse != 0)));
        });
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
