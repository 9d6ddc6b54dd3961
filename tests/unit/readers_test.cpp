// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The ART, MAC and PUB readers on small in-memory files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <tuple>

#include "readers/art_reader.h"
#include "readers/mac_reader.h"
#include "support/fixtures.h"

namespace {

// A stream over a temporary file holding the bytes, read from the start.
struct MemoryFile {
    std::FILE* f = nullptr;
    // An empty file skips the write, as an empty vector's data() may be null. The rewind is needed
    // both to start at byte 0 and because a stream may not go from writing to reading without
    // repositioning.
    explicit MemoryFile(const Bytes& data) {
        f = std::tmpfile();
        if (f && !data.empty()) std::fwrite(data.data(), 1, data.size(), f);
        if (f) std::rewind(f);
    }
    ~MemoryFile() {
        if (f) std::fclose(f);
    }
};

// A code byte up to 7F is followed by that many plus one literal bytes; one from 81 up repeats the
// next byte 257 minus code times, so FE gives 3 copies; 80 does nothing.
struct UnpackCase {
    const char* name;
    Bytes coded;
    std::uint16_t length;
    Bytes expected;
    int next_byte;  // the byte the next line starts with, -1 for end of file
};

// Found by GoogleTest through argument-dependent lookup; a failure then shows the case's name
// instead of a dump of its bytes.
void PrintTo(const UnpackCase& c, std::ostream* os) { *os << c.name; }

class UnpackRow : public ::testing::TestWithParam<UnpackCase> {};

TEST_P(UnpackRow, DecodesAndLeavesTheStreamAtTheNextCode) {
    const UnpackCase& c = GetParam();
    MemoryFile file(c.coded);
    // No expected row contains 5A, so a byte that unpack_row leaves unwritten shows up as a
    // difference.
    Bytes row(c.length, 0x5A);
    ASSERT_TRUE(unpack_row(file.f, row.data(), c.length));
    EXPECT_EQ(row, c.expected);
    // A code that runs past the row is still consumed whole and nothing carries over: 04 announces
    // five bytes, three are kept, 4 and 5 are read and dropped, and 99 comes next.
    EXPECT_EQ(std::fgetc(file.f), c.next_byte == -1 ? EOF : c.next_byte);
}

// In the cut repeats FD means four copies, of which only two fit. A file that ends early still
// counts as success: 01 announces two bytes, one is there, and the rest of the row becomes FF.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnpackRow,
    ::testing::Values(
        UnpackCase{"literal", {0x02, 0x11, 0x22, 0x33, 0x99}, 3, {0x11, 0x22, 0x33}, 0x99},
        UnpackCase{"repeat", {0xFE, 0x55, 0x99}, 3, {0x55, 0x55, 0x55}, 0x99},
        UnpackCase{"noop_then_cut_repeat", {0x80, 0x00, 0xAB, 0xFD, 0x77, 0x99}, 3, {0xAB, 0x77, 0x77}, 0x99},
        UnpackCase{"literal_excess_dropped", {0x04, 1, 2, 3, 4, 5, 0x99}, 3, {1, 2, 3}, 0x99},
        UnpackCase{"literal_then_cut_repeat", {0x00, 0xAA, 0xFD, 0x77, 0x99}, 3, {0xAA, 0x77, 0x77}, 0x99},
        UnpackCase{"longest_repeat", {0x81, 0x0F}, 128, Bytes(128, 0x0F), -1},
        UnpackCase{"end_of_file_is_white", {0x01, 0x12}, 4, {0x12, 0xFF, 0xFF, 0xFF}, -1},
        UnpackCase{"empty_file", {}, 72, Bytes(72, 0xFF), -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ArtHeader, PlainRowLengthsArePaddedToEvenBytes) {
    // Rows are whole 16-bit words: 17 pixels take 4 bytes. 65535 is expected to give 0, which is
    // what width + 15 kept in 16 bits leads to: it wraps to 14, less than one word.
    struct { std::uint16_t width, row_length; } cases[] = {{20, 4}, {16, 2}, {9, 2}, {17, 4}, {8, 2}, {1, 2}, {0, 0}, {65535, 0}};
    for (auto c : cases) {
        Bytes file = {0, 0, static_cast<std::uint8_t>(c.width), static_cast<std::uint8_t>(c.width >> 8), 0, 0, 3, 0};
        // The reader gets the first two bytes through a pointer and reads on from the stream, so
        // the stream must start at byte 2.
        MemoryFile f(Bytes(file.begin() + 2, file.end()));
        ArtHeader h;
        ASSERT_FALSE(read_art_header(f.f, file.data(), h));
        EXPECT_EQ(h.kind, ArtPlain);
        EXPECT_EQ(h.width, c.width);
        EXPECT_EQ(h.height, 3);
        EXPECT_EQ(h.row_length, c.row_length) << "width " << c.width;
    }
}

TEST(ArtHeader, PackedWidthIsRoundedUpToWholeBytes) {
    Bytes first = {0xFF, 0xFF};
    Bytes rest = {0x2C, 0x01, 0x96, 0x00, 20, 0, 7, 0, 0, 0};  // 300 x 150 per inch, 20 x 7
    MemoryFile f(rest);
    ArtHeader h;
    ASSERT_FALSE(read_art_header(f.f, first.data(), h));
    EXPECT_EQ(h.kind, ArtPacked);
    EXPECT_EQ(h.width, 24);
    // Packed rows are not padded to an even count: 20 pixels round up to 24, which is 3 bytes.
    EXPECT_EQ(h.row_length, 3);
    EXPECT_EQ(h.height, 7);
    EXPECT_EQ(h.x_density, 300);
    EXPECT_EQ(h.y_density, 150);
}

TEST(ArtHeader, UnknownSignaturesAreNotArt) {
    for (Bytes first : {Bytes{0x00, 0xFF}, Bytes{0xFF, 0x00}, Bytes{0x12, 0x34}}) {
        // Ten bytes are enough for the longer, packed header, so the refusal cannot come from a
        // short read. Taken as a left edge, each of these signatures lies right of the zero right
        // edge.
        MemoryFile f(Bytes(10, 0));
        ArtHeader h;
        EXPECT_EQ(read_art_header(f.f, first.data(), h).kind, OutcomeKind::NotAPicture);
    }
}

// Every field of a header, to compare at once.
std::tuple<int, int, int, int, int, int> fields(const ArtHeader& h) {
    return {h.kind, h.width, h.height, h.x_density, h.y_density, h.row_length};
}

// The header of a whole file, as the driver reads it: the first two bytes,
// then the rest.
Outcome read_header_of(const Bytes& file, ArtHeader& h) {
    MemoryFile f(file);
    std::uint8_t first[2];
    EXPECT_EQ(std::fread(first, 1, 2, f.f), 2u);
    return read_art_header(f.f, first, h);
}

// 20 x 3 between the edges 5 and 25, 2 and 5: lines of 4 bytes after 8.
TEST(ArtHeader, LeftEdgeHeadersAreTakenAtTheLengthOfTheirLinesOrOneLineMore) {
    const Bytes edges = hex_bytes("05 00 19 00 02 00 05 00");
    // With 3 lines of 4 bytes only 20 and 24 are taken; one byte off or two lines more is refused.
    // Lengths 5 and 2 cut into the edges themselves and still give NotAPicture, not Damaged.
    struct { std::size_t length; bool taken; } cases[] = {
        {8 + 3 * 4, true}, {8 + 4 * 4, true}, {8 + 3 * 4 - 1, false}, {8 + 3 * 4 + 1, false},
        {8 + 5 * 4, false}, {8 + 2 * 4, false}, {8, false}, {5, false}, {2, false},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.length);
        Bytes file = edges + repeated(64, 0x5A);
        file.resize(c.length);
        ArtHeader h;
        Outcome f = read_header_of(file, h);
        if (!c.taken) {
            EXPECT_EQ(f.kind, OutcomeKind::NotAPicture);
            continue;
        }
        ASSERT_FALSE(f);
        EXPECT_EQ(fields(h), fields({.kind = ArtLeftEdge, .width = 20, .height = 3, .row_length = 4}));
    }
}

TEST(ArtHeader, LeftEdgeHeadersWithoutAPictureAreNotArt) {
    // The lengths are picked so that a check of the length alone could pass. In the fourth case
    // top 6 and bottom 5 make -1 lines, and one line more brings the length back to 8.
    struct { const char* edges; std::size_t length; } cases[] = {
        {"05 00 05 00 02 00 05 00", 8},       // no width: any length would be its lines'
        {"05 00 04 00 02 00 05 00", 8 + 3 * 8192},  // right of left by 65535 in 16 bits
        {"05 00 19 00 05 00 05 00", 8 + 4},   // no height, one line more
        {"05 00 19 00 06 00 05 00", 8},
        {"01 00 ff ff 00 00 01 00", 8},       // 65534 wide: 8192 bytes a line, not 0
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.edges);
        Bytes file = hex_bytes(c.edges) + repeated(c.length - 8, 0);
        ArtHeader h;
        EXPECT_EQ(read_header_of(file, h).kind, OutcomeKind::NotAPicture);
    }
}

// After the signature a plain header needs 6 more bytes and a packed one 10; these streams hold 3
// and 9. A known signature makes the cut file Damaged rather than NotAPicture.
TEST(ArtHeader, ShortHeadersFail) {
    Bytes plain = {0, 0};
    MemoryFile f1(Bytes{1, 2, 3});
    ArtHeader h;
    Outcome cut_plain = read_art_header(f1.f, plain.data(), h);
    EXPECT_EQ(cut_plain.kind, OutcomeKind::Damaged);
    EXPECT_EQ(cut_plain.number, ERR_READ_FAILED);
    Bytes packed = {0xFF, 0xFF};
    MemoryFile f2(Bytes(9, 0));
    Outcome cut_packed = read_art_header(f2.f, packed.data(), h);
    EXPECT_EQ(cut_packed.kind, OutcomeKind::Damaged);
}

// Unlike unpack_row, which fills a missing rest with white, a plain line with 3 of its 4 bytes is
// a failure.
TEST(ArtRows, PlainLineCutShortFails) {
    MemoryFile f(Bytes{1, 2, 3});
    Bytes row(4);
    EXPECT_FALSE(read_art_row(f.f, ArtPlain, row.data(), 4));
}

// Runs the header reader and gives the position it leaves the stream at, where the coded lines
// begin, or -1 when it reports a failure.
long image_start_of(const Bytes& file, bool pub) {
    MemoryFile f(file);
    PictureKind kind;
    if (pub ? read_pub_header(f.f) : read_mac_header(f.f, kind)) return -1;
    return std::ftell(f.f);
}

// The name length is at byte 1, the type at 65 and the data fork's length at 83, high byte first.
// All else stays 0, which the tests rely on when they set single bytes. file_length must be at
// least 87.
Bytes macbinary_like(const char* type, std::uint32_t data_fork, std::size_t file_length) {
    Bytes b(file_length, 0);
    b[1] = 10;
    std::memcpy(&b[65], type, 4);
    b[83] = data_fork >> 24;
    b[84] = (data_fork >> 16) & 0xFF;
    b[85] = (data_fork >> 8) & 0xFF;
    b[86] = data_fork & 0xFF;
    return b;
}

TEST(MacHeader, FindsWhereTheCodedLinesStart) {
    EXPECT_EQ(image_start_of(macbinary_like("PNTG", 20000, 20640), false), 640);
    EXPECT_EQ(image_start_of(macbinary_like("PNTX", 20000, 20640), false), 512);
    EXPECT_EQ(image_start_of(macbinary_like("PNTG", 30000, 20640), false), 512);
    // 640 is 128 bytes of MacBinary header plus 512. Here it lies beyond the end of the file, so
    // the start is not checked against the length. A data fork of 30000 in a file of 20640, by
    // contrast, makes the header count as none, and the start is 512.
    EXPECT_EQ(image_start_of(macbinary_like("PNTG", 0, 128), false), 640);
    Bytes name_too_long = macbinary_like("PNTG", 100, 20640);
    name_too_long[1] = 64;
    EXPECT_EQ(image_start_of(name_too_long, false), 512);
    // These bytes must be 0 in a MacBinary header; a single one set turns the file into a bare
    // one, starting at 512.
    for (int offset : {0, 74, 82}) {
        Bytes b = macbinary_like("PNTG", 100, 20640);
        b[offset] = 1;
        EXPECT_EQ(image_start_of(b, false), 512) << "byte " << offset;
    }
    Bytes bare = macpaint(make_test_picture(576, 720), false);
    EXPECT_EQ(image_start_of(bare, false), 512);
    EXPECT_EQ(image_start_of(macpaint(make_test_picture(576, 720), true), false), 640);
    EXPECT_EQ(image_start_of(pub_page(make_test_picture(576, 720)), true), 1571);
}

TEST(MacHeader, ShortFileCannotBeRead) {
    MemoryFile f(Bytes(100, 0));
    PictureKind kind;
    Outcome f_short = read_mac_header(f.f, kind);
    // Too short even for the 128 bytes of a MacBinary header, the file gives ReadError, where a
    // cut ART header gives Damaged.
    EXPECT_EQ(f_short.kind, OutcomeKind::ReadError);
    EXPECT_EQ(f_short.part, PicturePart::Header);
    EXPECT_EQ(f_short.number, ERR_READ_FAILED);
}

}  // namespace
