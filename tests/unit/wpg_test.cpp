// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The WPG writer: byte-exact files and line codes, multi-line repeat codes
// and failures. GraphicsMagick and libwpg read its files in the writers'
// decoder table (formats_e2e_test.cpp).
// What every writer does alike is in writer_properties_test.cpp.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pixshift/pixshift.h"
#include "support/failing_output.h"
#include "support/support.h"
#include "support/writer_harness.h"
#include "writers/wpg.h"

namespace {

const Bytes PREFIX = {0xFF, 0x57, 0x50, 0x43, 0x10, 0, 0, 0, 0x01, 0x16, 0x01, 0, 0, 0, 0, 0};
const Bytes END_RECORD = {0x10, 0x00};
constexpr std::size_t CODED_LINES_AT = 40;  // prefix 16, start record 8, bitmap header 16

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

const Writer WPG = writer_of(FORMAT_WPG);

// Writes a whole picture as the driver does, one call per line (or as
// `calls` say), and returns the file; every status must be 0.
Bytes write_wpg(const ImageInfo& info, int reverse, std::vector<Bytes> lines, std::int16_t option = 0,
                std::vector<Call> calls = {}) {
    return written_file(WPG, FedPicture{info, std::move(lines), {}}, reverse, option, std::move(calls));
}

// Writes a picture whose lines all go in one call, passed as First.
Bytes write_wpg_one_call(const ImageInfo& info, int reverse, std::vector<Bytes> lines) {
    const auto count = static_cast<std::uint16_t>(lines.size());
    return write_wpg(info, reverse, std::move(lines), 0, {{First, count}});
}

// The coded lines of a file: between the bitmap record's header and the end record.
Bytes coded_lines(const Bytes& file) {
    if (file.size() < CODED_LINES_AT + END_RECORD.size()) return {};
    return Bytes(file.begin() + CODED_LINES_AT, file.end() - END_RECORD.size());
}

// The code of one line of whole bytes, taken as white-as-set pixels as they stand.
Bytes code_of(const Bytes& line) {
    ImageInfo info = info_of(static_cast<std::uint16_t>(8 * line.size()), 1, 1, 0);
    return coded_lines(write_wpg(info, 0, {line}));
}

std::string hex(const Bytes& b) {
    std::string s;
    char buf[4];
    for (std::uint8_t v : b) {
        std::snprintf(buf, sizeof buf, "%02X ", v);
        s += buf;
    }
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Whole files, byte for byte

TEST(WpgFile, ArtTwelveByThreeIsFiftyBytes) {
    ImageInfo info = info_of(12, 3, 1, 1);
    Bytes file = write_wpg(info, 0, {{0xFF, 0xF0}, {0x0F, 0xF0}, {0x00, 0x00}});
    Bytes expected = concat({PREFIX,
                             {0x0F, 0x06, 0x01, 0x00, 0xC8, 0x00, 0x32, 0x00},
                             {0x0B, 0xFF, 0x00, 0x80, 0x12, 0x00, 0x0C, 0x00, 0x03, 0x00, 0x01, 0x00,
                              0x48, 0x00, 0x48, 0x00},
                             {0x80, 0x02, 0x02, 0x0F, 0xFF, 0x02, 0x00, 0x0F},
                             END_RECORD});
    ASSERT_EQ(expected.size(), 50u);
    EXPECT_EQ(hex(file), hex(expected));
}

TEST(WpgFile, ArtTwelveByThreeReversed) {
    ImageInfo info = info_of(12, 3, 1, 1);
    Bytes file = write_wpg(info, 1, {{0xFF, 0xF0}, {0x0F, 0xF0}, {0x00, 0x00}});
    ASSERT_EQ(file.size(), 50u);
    EXPECT_EQ(hex(Bytes(file.begin() + 24, file.begin() + 30)), hex({0x0B, 0xFF, 0x00, 0x80, 0x12, 0x00}));
    EXPECT_EQ(hex(coded_lines(file)), hex({0x82, 0x00, 0x02, 0xF0, 0x00, 0x02, 0xFF, 0xF0}));
}

TEST(WpgFile, MacPageAllWhiteIs1482Bytes) {
    ImageInfo info = info_of(576, 720, 0, 0);
    std::vector<Bytes> lines(720, repeated(72, 0x00));  // MAC: clear bits are white
    Bytes file = write_wpg(info, 0, lines);
    ASSERT_EQ(file.size(), 1482u);
    EXPECT_EQ(hex(Bytes(file.begin() + 16, file.begin() + 24)),
              hex({0x0F, 0x06, 0x01, 0x00, 0x80, 0x25, 0xE0, 0x2E}));
    EXPECT_EQ(hex(Bytes(file.begin() + 24, file.begin() + 40)),
              hex({0x0B, 0xFF, 0x00, 0x80, 0xAA, 0x05, 0x40, 0x02, 0xD0, 0x02, 0x01, 0x00, 0x48, 0x00,
                   0x48, 0x00}));
    Bytes expected_lines;
    for (int y = 0; y < 720; ++y) expected_lines.insert(expected_lines.end(), {0x80, 0x48});
    EXPECT_EQ(coded_lines(file), expected_lines);
    EXPECT_EQ(Bytes(file.end() - 2, file.end()), END_RECORD);
}

TEST(WpgFile, MacWhiteAndBlackLineCodes) {
    ImageInfo info = info_of(576, 2, 0, 0);
    Bytes file = write_wpg(info, 0, {repeated(72, 0x00), repeated(72, 0xFF)});
    EXPECT_EQ(hex(coded_lines(file)), hex({0x80, 0x48, 0xC8, 0x00}));
}

TEST(WpgFile, OneLineHighPictureSetsItsLengthInTheFirstCall) {
    ImageInfo info = info_of(8, 1, 1, 0);
    Bytes file = write_wpg(info, 0, {{0x00}});
    Bytes tail = {0x0B, 0xFF, 0x00, 0x80, 0x0C, 0x00, 0x08, 0x00, 0x01, 0x00,
                  0x01, 0x00, 0x48, 0x00, 0x48, 0x00, 0x01, 0x00, 0x10, 0x00};
    ASSERT_EQ(file.size(), 24 + tail.size());
    EXPECT_EQ(hex(Bytes(file.end() - static_cast<long>(tail.size()), file.end())), hex(tail));
}

TEST(WpgFile, PictureWithNoLinesHasNoBitmapRecord) {
    ImageInfo info = info_of(576, 0, 0, 0);
    Bytes file = write_wpg(info, 0, {});
    Bytes expected = concat({PREFIX, {0x0F, 0x06, 0x01, 0x00, 0x80, 0x25, 0x00, 0x00}, END_RECORD});
    ASSERT_EQ(expected.size(), 26u);
    EXPECT_EQ(hex(file), hex(expected));
}

TEST(WpgFile, SizeInTwelveHundredthsOfAnInch) {
    struct Case {
        std::uint16_t pixels, density, expected;
    };
    const Case cases[] = {{576, 72, 9600}, {720, 72, 12000}, {576, 300, 2304},
                          {16, 72, 266},   {1000, 10, 54464}, {100, 0, 0}};
    for (const Case& c : cases) {
        ImageInfo info = info_of(c.pixels, c.pixels, 0, 0);
        info.x_density = c.density;
        info.y_density = c.density;
        Bytes file = write_wpg(info, 0, {});
        ASSERT_EQ(file.size(), 26u);
        const unsigned width = file[20] | file[21] << 8;
        const unsigned height = file[22] | file[23] << 8;
        EXPECT_EQ(width, c.expected) << c.pixels << " at " << c.density;
        EXPECT_EQ(height, c.expected) << c.pixels << " at " << c.density;
    }
}

TEST(WpgFile, ContentOf65536BytesOrMoreKeepsTheSixByteForm) {
    // 400 lines of 200 bytes with no equal neighbours: 202 bytes of codes each.
    ImageInfo info = info_of(1600, 400, 1, 0);
    std::vector<Bytes> lines(400, Bytes(200));
    for (std::size_t y = 0; y < lines.size(); ++y)
        for (std::size_t i = 0; i < 200; ++i) lines[y][i] = static_cast<std::uint8_t>(i * 2 + y + (i & 1));
    Bytes file = write_wpg(info, 0, lines);
    const std::uint32_t content = 10 + 400 * 202;  // 0x00013BAA
    ASSERT_EQ(file.size(), 24 + 6 + content + 2);
    EXPECT_EQ(hex(Bytes(file.begin() + 24, file.begin() + 30)), hex({0x0B, 0xFF, 0x01, 0x80, 0xAA, 0x3B}));
}

TEST(WpgFile, CallersBufferStaysUnchanged) {
    ImageInfo info = info_of(13, 3, 0, 0);
    Bytes buffer = {0x12, 0xFF, 0x34, 0x07, 0xAB, 0xCD};
    const Bytes before = buffer;
    OutputFile file;
    wpg::State writer;
    ASSERT_EQ(wpg::write_header(writer, info, 0, file.out()), 0);
    EXPECT_EQ(wpg::write_image_data(writer, info, 1, buffer.data(), First, 3, 0, file.out()), 0);
    EXPECT_EQ(wpg::write_trailer(writer, info, 0, file.out()), 0);
    EXPECT_EQ(buffer, before);
}

// ---------------------------------------------------------------------------
// Line codes

struct CodeCase {
    const char* name;
    Bytes line;
    Bytes code;
};

TEST(WpgLineCode, Examples) {
    Bytes no_equal_neighbours(200);
    for (std::size_t i = 0; i < 200; ++i) no_equal_neighbours[i] = static_cast<std::uint8_t>(i);
    const Bytes long_literal =
        concat({{0x7F}, Bytes(no_equal_neighbours.begin(), no_equal_neighbours.begin() + 127), {0x49},
                Bytes(no_equal_neighbours.begin() + 127, no_equal_neighbours.end())});
    const CodeCase cases[] = {
        {"300 of FF", repeated(300, 0xFF), {0x80, 0xFF, 0x80, 0x2D}},
        {"300 of 00", repeated(300, 0x00), {0xFF, 0x00, 0xFF, 0x00, 0xAE, 0x00}},
        {"01 02 02", {0x01, 0x02, 0x02}, {0x01, 0x01, 0x82, 0x02}},
        {"01 02 03 03 03 04", {0x01, 0x02, 0x03, 0x03, 0x03, 0x04}, {0x02, 0x01, 0x02, 0x83, 0x03, 0x01, 0x04}},
        {"AA AA 55", {0xAA, 0xAA, 0x55}, {0x82, 0xAA, 0x01, 0x55}},
        {"200 without equal neighbours", no_equal_neighbours, long_literal},
        {"one byte", {0x5A}, {0x01, 0x5A}},
        {"one byte FF", {0xFF}, {0x01, 0xFF}},
        {"FF FF", {0xFF, 0xFF}, {0x80, 0x02}},
        {"255 of FF", repeated(255, 0xFF), {0x80, 0xFF}},
        {"256 of FF", repeated(256, 0xFF), {0x80, 0xFF, 0x01, 0xFF}},
        {"127 of 00", repeated(127, 0x00), {0xFF, 0x00}},
        {"128 of 00", repeated(128, 0x00), {0xFF, 0x00, 0x01, 0x00}},
        {"lone FF between", {0x00, 0xFF, 0x00}, {0x03, 0x00, 0xFF, 0x00}},
        {"run then run", {0x11, 0x11, 0x22, 0x22}, {0x82, 0x11, 0x82, 0x22}},
        {"literal of 127 then one", concat({Bytes(no_equal_neighbours.begin(), no_equal_neighbours.begin() + 128)}),
         concat({{0x7F}, Bytes(no_equal_neighbours.begin(), no_equal_neighbours.begin() + 127), {0x01, 127}})},
    };
    for (const CodeCase& c : cases) EXPECT_EQ(hex(code_of(c.line)), hex(c.code)) << c.name;
}

// A run's end is found eight bytes at a time: runs of 2 to 26 bytes, at the
// line's start and after a literal, each ended by a different byte at every
// offset of those eight.
TEST(WpgLineCode, ARunEndsAtTheFirstDifferentByte) {
    for (std::uint8_t n = 2; n <= 26; ++n) {
        const auto count = static_cast<std::uint8_t>(0x80 | n);
        EXPECT_EQ(hex(code_of(repeated(n, 0x00) + Bytes{0x01})), hex({count, 0x00, 0x01, 0x01})) << +n;
        EXPECT_EQ(hex(code_of(repeated(n, 0xFF) + Bytes{0xFE})), hex({0x80, n, 0x01, 0xFE})) << +n;
        EXPECT_EQ(hex(code_of(Bytes{0x01} + repeated(n, 0x55) + Bytes{0x54, 0x53})),
                  hex({0x01, 0x01, count, 0x55, 0x02, 0x54, 0x53}))
            << +n;
    }
}

TEST(WpgLineCode, SamePolarityForArtAndReversedMac) {
    // A set bit comes out white both for ART without reverse video and for MAC with it.
    const Bytes line = {0x01, 0x02, 0x03, 0x03, 0x03, 0x04, 0xFF, 0xFF};
    const Bytes art = coded_lines(write_wpg(info_of(64, 1, 1, 0), 0, {line}));
    const Bytes mac = coded_lines(write_wpg(info_of(64, 1, 0, 0), 1, {line}));
    EXPECT_EQ(hex(art), hex({0x02, 0x01, 0x02, 0x83, 0x03, 0x01, 0x04, 0x80, 0x02}));
    EXPECT_EQ(mac, art);
}

TEST(WpgLineCode, PaddingBitsBecomeWhite) {
    struct Case {
        std::uint16_t width;
        std::uint8_t is_art;
        int reverse;
        Bytes line;
        Bytes code;
    };
    const Case cases[] = {
        {3, 1, 0, {0x00}, {0x01, 0x1F}},          // ART black pixels, junk black padding
        {3, 1, 1, {0x00}, {0x01, 0xE0}},          // reversed: pixels white, padding black
        {1, 0, 0, {0xFF}, {0x01, 0x7F}},          // MAC black pixel, junk black padding
        {1, 0, 1, {0xFF}, {0x01, 0x80}},
        {7, 1, 0, {0xAA}, {0x01, 0xAB}},
        {8, 1, 0, {0x00}, {0x01, 0x00}},          // no padding in a whole byte
        {8, 0, 0, {0xFF}, {0x01, 0x00}},
        {9, 1, 0, {0x00, 0x00}, {0x02, 0x00, 0x7F}},  // only the last byte has padding
        {9, 0, 0, {0xFF, 0xFF}, {0x02, 0x00, 0x7F}},
        {16, 0, 0, {0xFF, 0x00}, {0x02, 0x00, 0xFF}},
    };
    for (const Case& c : cases) {
        Bytes file = write_wpg(info_of(c.width, 1, c.is_art, 0), c.reverse, {c.line});
        EXPECT_EQ(hex(coded_lines(file)), hex(c.code))
            << "width " << c.width << " is_art " << int(c.is_art) << " reverse " << c.reverse;
    }
}

// ---------------------------------------------------------------------------
// Several lines in one call

namespace {

// Lines of N = 2 bytes (width 12, MAC), prepared to A or B.
const Bytes LINE_A = {0x00, 0x00};  // white: coded 80 02
const Bytes LINE_B = {0xF0, 0x00};  // coded 02 0F FF
const Bytes CODE_A = {0x80, 0x02};
const Bytes CODE_B = {0x02, 0x0F, 0xFF};

std::vector<Bytes> lines_of(const std::string& pattern) {
    std::vector<Bytes> lines;
    for (char c : pattern) lines.push_back(c == 'A' ? LINE_A : LINE_B);
    return lines;
}

}  // namespace

TEST(WpgMultiLine, RepeatCodes) {
    struct Case {
        std::string pattern;
        Bytes code;
    };
    const Case cases[] = {
        {"AAA", concat({CODE_A, {0x00, 0x02}})},
        {"AB", concat({CODE_A, CODE_B})},
        {"AABBBA", concat({CODE_A, {0x00, 0x01}, CODE_B, {0x00, 0x02}, CODE_A})},
        {"ABA", concat({CODE_A, CODE_B, CODE_A})},
        {std::string(256, 'A'), concat({CODE_A, {0x00, 0xFF}})},
        {std::string(257, 'A'), concat({CODE_A, {0x00, 0xFF, 0x00, 0x01}})},
        {std::string(300, 'A') + "B", concat({CODE_A, {0x00, 0xFF, 0x00, 0x2C}, CODE_B})},
        {"B" + std::string(511, 'A'), concat({CODE_B, CODE_A, {0x00, 0xFF, 0x00, 0xFF}})},
    };
    for (const Case& c : cases) {
        const auto count = static_cast<std::uint16_t>(c.pattern.size());
        ImageInfo info = info_of(12, count, 0, 0);
        Bytes file = write_wpg_one_call(info, 0, lines_of(c.pattern));
        const std::uint32_t content = 10 + static_cast<std::uint32_t>(c.code.size());
        const Bytes header = {0x0B, 0xFF, 0x00, 0x80, static_cast<std::uint8_t>(content & 0xFF),
                              static_cast<std::uint8_t>(content >> 8)};
        EXPECT_EQ(hex(coded_lines(file)), hex(c.code)) << c.pattern.size() << " lines";
        ASSERT_GE(file.size(), 30u);
        EXPECT_EQ(hex(Bytes(file.begin() + 24, file.begin() + 30)), hex(header)) << c.pattern.size() << " lines";
    }
}

TEST(WpgMultiLine, EvenPaddedLinesLieOneByteFurtherApart) {
    // Width 17: 3 bytes of pixels, 4 in the buffer; the pad byte holds junk.
    ImageInfo info = info_of(17, 3, 1, 1);
    Bytes file = write_wpg_one_call(info, 0, {{0xFF, 0xFF, 0x80, 0x11}, {0xFF, 0xFF, 0x80, 0x22}, {0x00, 0xFF, 0x00, 0x33}});
    EXPECT_EQ(hex(coded_lines(file)), hex({0x80, 0x03, 0x00, 0x01, 0x03, 0x00, 0xFF, 0x7F}));
}

TEST(WpgMultiLine, NoRepeatAcrossCalls) {
    ImageInfo info = info_of(12, 2, 0, 0);
    Bytes file = write_wpg(info, 0, {LINE_A, LINE_A});
    EXPECT_EQ(hex(coded_lines(file)), hex(concat({CODE_A, CODE_A})));
}

TEST(WpgMultiLine, RepeatsAcrossSeveralCallsOfSeveralLines) {
    // Two calls of three lines: First, then Last; each call compares only within itself.
    ImageInfo info = info_of(12, 6, 0, 0);
    Bytes file = write_wpg(info, 0, lines_of("ABBBBA"), 0, {{First, 3}, {Last, 3}});
    Bytes code = concat({CODE_A, CODE_B, {0x00, 0x01}, CODE_B, {0x00, 0x01}, CODE_A});
    EXPECT_EQ(hex(coded_lines(file)), hex(code));
    EXPECT_EQ(hex(Bytes(file.begin() + 24, file.begin() + 30)),
              hex({0x0B, 0xFF, 0x00, 0x80, static_cast<std::uint8_t>(10 + code.size()), 0x00}));
}

// ---------------------------------------------------------------------------
// Failures

TEST(WpgFailure, FullDiskWhenTheLengthIsWritten) {
    // Everything fits in the stream buffer; writing the length flushes it and fails.
    ImageInfo info = info_of(16, 2, 0, 0);
    std::FILE* out = open_full_device(true);
    SKIP_WITHOUT(out, "full device");
    wpg::State writer;
    ASSERT_EQ(wpg::write_header(writer, info, 0, out), 0);
    ASSERT_EQ(wpg::write_image_data(writer, info, 0, LINE_A.data(), First, 1, 0, out), 0);
    EXPECT_EQ(wpg::write_image_data(writer, info, 0, LINE_A.data(), Last, 1, 0, out), ENOSPC);
    close_full_device(out);
}

TEST(WpgFailure, StreamThatCannotBeWritten) {
    // glibc and Windows' C runtime fail a write to a stream opened for
    // reading with EBADF; musl, Emscripten's C library, sets no errno.
#if defined(__EMSCRIPTEN__)
    constexpr Status refused = ERR_WRITE_FAILED;
#else
    constexpr Status refused = EBADF;
#endif
    TempDir dir;
    ASSERT_TRUE(write_file(dir / "in", Bytes{}));
    ImageInfo info = info_of(8, 1, 1, 0);
    wpg::State writer;
    std::FILE* header_stream = std::fopen((dir / "in").c_str(), "rb");
    ASSERT_NE(header_stream, nullptr);
    EXPECT_EQ(wpg::write_header(writer, info, 0, header_stream), refused);
    std::fclose(header_stream);
    std::FILE* trailer_stream = std::fopen((dir / "in").c_str(), "rb");
    ASSERT_NE(trailer_stream, nullptr);
    EXPECT_EQ(wpg::write_trailer(writer, info, 0, trailer_stream), refused);
    std::fclose(trailer_stream);
}

TEST(WpgFailure, OutputThatCannotSeek) {
    ImageInfo info = info_of(8, 2, 1, 0);
    std::FILE* out = open_unseekable_output();
    SKIP_WITHOUT(out, "pipe");
    wpg::State writer;
    ASSERT_EQ(wpg::write_header(writer, info, 0, out), 0);
    const Bytes line = {0x00};
    ASSERT_EQ(wpg::write_image_data(writer, info, 0, line.data(), First, 1, 0, out), 0);
    EXPECT_EQ(wpg::write_image_data(writer, info, 0, line.data(), Last, 1, 0, out), ESPIPE);
    close_unseekable_output(out);
}
