// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The TIFF writer: the exact bytes of its header, strip and resolutions in
// both byte orders, and its failures. Real TIFF decoders read its files in
// the writers' decoder table (formats_e2e_test.cpp).
// What every writer does alike is in writer_properties_test.cpp.
#include <cerrno>
#include <cstring>
#include <map>

#include "support/failing_output.h"
#include "support/support.h"
#include "support/writer_harness.h"
#include "writers/tiff.h"

namespace {

const Writer TIFF = writer_of(FORMAT_TIF);

// The range must lie inside b, since nothing is checked here. The tests assert the file size
// before they slice, so a short file stops them there instead of reading past the end.
Bytes slice(const Bytes& b, size_t from, size_t count) {
    return Bytes(b.begin() + from, b.begin() + from + count);
}

// Header and trailer around the given rows, each passed as a Middle row.
Bytes whole_file(ImageInfo info, std::int16_t option, std::vector<Bytes> rows, int reverse = 0) {
    // Built before rows is moved away in the next line, because it needs their number. An empty
    // list makes no image data call at all, so the file is then only header and trailer, whatever
    // height info declares.
    const std::vector<Call> calls(rows.size(), Call{Middle, 1});
    return written_file(TIFF, FedPicture{info, std::move(rows), {}}, reverse, option, calls);
}

// Takes the most significant byte first, which is the first byte in Motorola order and the last
// one in Intel order. The Intel bytes 40 02 give 0x02, then 0x0240 = 576. A size above 4 would
// push the leading bytes out of the 32-bit result.
std::uint32_t read_value(const Bytes& b, size_t at, int size, bool motorola) {
    std::uint32_t v = 0;
    for (int i = 0; i < size; ++i) {
        int k = motorola ? i : size - 1 - i;
        v = (v << 8) | b[at + k];
    }
    return v;
}

// One 12-byte directory entry without its tag. For type 3 (SHORT) and type 4 (LONG) the value is
// the number itself; for type 5 (RATIONAL) it is the file offset of the eight bytes that hold
// numerator and denominator.
struct Entry {
    std::uint16_t type;
    std::uint32_t count;
    std::uint32_t value;
};

// The directory at offset 8 as tag -> entry, SHORT values read from the first two bytes.
std::map<int, Entry> directory(const Bytes& file) {
    bool motorola = file[0] == 'M';
    std::map<int, Entry> entries;
    int n = static_cast<int>(read_value(file, 8, 2, motorola));
    for (int i = 0; i < n; ++i) {
        // Entries start after the 8-byte file header and the 2-byte entry count, and each takes 12
        // bytes: tag 2, type 2, count 4, value 4.
        size_t at = 10 + 12 * static_cast<size_t>(i);
        Entry e;
        e.type = static_cast<std::uint16_t>(read_value(file, at + 2, 2, motorola));
        e.count = read_value(file, at + 4, 4, motorola);
        // A SHORT sits in the first half of the four-byte value field. Reading all four bytes of
        // 02 40 00 00 in Motorola order would give 0x02400000 instead of 576.
        e.value = read_value(file, at + 8, e.type == 3 ? 2 : 4, motorola);
        // A repeated tag would overwrite the earlier entry, so the size of the map counts distinct
        // tags.
        entries[static_cast<int>(read_value(file, at, 2, motorola))] = e;
    }
    return entries;
}

// Eight header bytes, the count 12, twelve entries of 12 bytes and a zero offset for "no further
// directory": 8 + 2 + 144 + 4 = 158 bytes, which is why the strip starts at 9E. The strip length
// is 72 * 720 = 51840 (CA80), so the resolutions follow at 158 + 51840 = 51998 (CB1E) and at 52006
// (CB26).
const char* const MAC_HEADER_INTEL =
    "49 49 2A 00 08 00 00 00  0C 00"
    " FF 00 03 00 01 00 00 00 01 00 00 00"
    " 00 01 03 00 01 00 00 00 40 02 00 00"
    " 01 01 03 00 01 00 00 00 D0 02 00 00"
    " 02 01 03 00 01 00 00 00 01 00 00 00"
    " 03 01 03 00 01 00 00 00 01 00 00 00"
    " 06 01 03 00 01 00 00 00 00 00 00 00"
    " 11 01 04 00 01 00 00 00 9E 00 00 00"
    " 15 01 03 00 01 00 00 00 01 00 00 00"
    " 16 01 04 00 01 00 00 00 D0 02 00 00"
    " 17 01 04 00 01 00 00 00 80 CA 00 00"
    " 1A 01 05 00 01 00 00 00 1E CB 00 00"
    " 1B 01 05 00 01 00 00 00 26 CB 00 00"
    " 00 00 00 00";

// The same fields and numbers as the Intel header with each number's bytes reversed. SHORT values
// stay at the front of their field: the width is 02 40 00 00, not 00 00 02 40.
const char* const MAC_HEADER_MOTOROLA =
    "4D 4D 00 2A 00 00 00 08  00 0C"
    " 00 FF 00 03 00 00 00 01 00 01 00 00"
    " 01 00 00 03 00 00 00 01 02 40 00 00"
    " 01 01 00 03 00 00 00 01 02 D0 00 00"
    " 01 02 00 03 00 00 00 01 00 01 00 00"
    " 01 03 00 03 00 00 00 01 00 01 00 00"
    " 01 06 00 03 00 00 00 01 00 00 00 00"
    " 01 11 00 04 00 00 00 01 00 00 00 9E"
    " 01 15 00 03 00 00 00 01 00 01 00 00"
    " 01 16 00 04 00 00 00 01 00 00 02 D0"
    " 01 17 00 04 00 00 00 01 00 00 CA 80"
    " 01 1A 00 05 00 00 00 01 00 00 CB 1E"
    " 01 1B 00 05 00 00 00 01 00 00 CB 26"
    " 00 00 00 00";

TEST(TiffWriterFormat, MacSizedPictureInBothOrders) {
    struct Case {
        std::int16_t option;
        const char* header;
        const char* resolution;
    } cases[] = {
        {0, MAC_HEADER_INTEL, "48 00 00 00 01 00 00 00"},
        {-1, MAC_HEADER_MOTOROLA, "00 00 00 48 00 00 00 01"},
    };
    FedPicture p = lay_out(make_test_picture(576, 720), Layout::Mac);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        Bytes file = written_file(TIFF, p, 0, c.option);
        // 158 header bytes, 51840 strip bytes and two resolutions of 8 bytes each.
        ASSERT_EQ(file.size(), 52014u);
        EXPECT_EQ(slice(file, 0, 158), hex_bytes(c.header));
        EXPECT_EQ(slice(file, 51998, 8), hex_bytes(c.resolution));
        EXPECT_EQ(slice(file, 52006, 8), hex_bytes(c.resolution));
        // A MAC line goes into the strip as it comes: a set bit is black in both.
        for (int y : {0, 1, 300, 719}) EXPECT_EQ(slice(file, 158 + 72 * y, 72), p.lines[y]) << y;
    }
}

TEST(TiffWriterFormat, OddStripPuts100x3ResolutionsAtOddOffsets) {
    // All three lines are black border; the four bits beyond 100 pixels are padding.
    FedPicture p = lay_out(make_test_picture(100, 3), Layout::ArtPlain, 300, 150);
    // 100 pixels need 13 bytes and this layout pads the line to an even 14. The strip must drop
    // that last byte, so it holds 3 * 13 = 39 bytes and the resolutions land at 158 + 39 = 197 and
    // at 205.
    ASSERT_EQ(p.lines[0].size(), 14u);
    for (std::int16_t option : {0, -1}) {
        SCOPED_TRACE(option);
        bool motorola = option < 0;
        for (int reverse : {0, 1}) {
            Bytes file = written_file(TIFF, p, reverse, option);
            ASSERT_EQ(file.size(), 213u);
            auto dir = directory(file);
            EXPECT_EQ(dir[256].value, 100u);
            EXPECT_EQ(dir[257].value, 3u);
            EXPECT_EQ(dir[278].value, 3u);
            EXPECT_EQ(dir[279].value, 39u);
            EXPECT_EQ(dir[273].value, 158u);
            EXPECT_EQ(dir[282].value, 197u);
            EXPECT_EQ(dir[283].value, 205u);
            EXPECT_EQ(slice(file, 197, 8), hex_bytes(motorola ? "00 00 01 2C 00 00 00 01" : "2C 01 00 00 01 00 00 00"));
            EXPECT_EQ(slice(file, 205, 8), hex_bytes(motorola ? "00 00 00 96 00 00 00 01" : "96 00 00 00 01 00 00 00"));
            // Twelve full bytes cover 96 pixels, and the last four pixels fill the high half of
            // byte 13. Black is a set bit normally and a clear one under reverse video, while the
            // low four padding bits go the other way: F0 becomes 0F.
            Bytes row(12, reverse ? 0x00 : 0xFF);
            row.push_back(reverse ? 0x0F : 0xF0);
            for (int y = 0; y < 3; ++y) EXPECT_EQ(slice(file, 158 + 13 * y, 13), row) << y << " reverse " << reverse;
        }
    }
}

// With an empty strip, the strip offset and the first resolution offset are both 158, and the file
// ends after 158 + 16 = 174 bytes.
TEST(TiffWriterFormat, ZeroLinePictureIsHeaderAndResolutions) {
    Bytes file = whole_file(info_of(576, 0), 0, {});
    ASSERT_EQ(file.size(), 174u);
    auto dir = directory(file);
    EXPECT_EQ(dir[257].value, 0u);
    EXPECT_EQ(dir[278].value, 0u);
    EXPECT_EQ(dir[279].value, 0u);
    EXPECT_EQ(dir[273].value, 158u);
    EXPECT_EQ(dir[282].value, 158u);
    EXPECT_EQ(dir[283].value, 166u);
    EXPECT_EQ(slice(file, 158, 16), hex_bytes("48 00 00 00 01 00 00 00 48 00 00 00 01 00 00 00"));
}

TEST(TiffWriterFormat, SignOfOptionPicksByteOrder) {
    struct Case {
        std::int16_t option;
        // Both ends of the 16-bit range are included, and 0 counts as Intel.
        char order;
    } cases[] = {{-1, 'M'}, {-5, 'M'}, {-32768, 'M'}, {0, 'I'}, {3, 'I'}, {32767, 'I'}};
    for (const Case& c : cases) {
        Bytes file = whole_file(info_of(8, 1, 0, 0, 100, 200), c.option, {{0x81}});
        ASSERT_EQ(file.size(), 175u);
        EXPECT_EQ(file[0], c.order) << c.option;
        EXPECT_EQ(file[1], c.order) << c.option;
        // The single strip byte is at 158, so the resolutions are at 159 and 167; the second one
        // must be the 200 and not the 100. Reading it in the expected order also shows that the
        // trailer follows the same option as the header.
        EXPECT_EQ(read_value(file, 167, 4, c.order == 'M'), 200u) << c.option;
    }
}

TEST(TiffWriterFormat, DirectoryHoldsExactlyTheTwelveFields) {
    // 17 pixels take 3 bytes, so two rows make a strip of 6 and the resolutions start at 158 + 6 =
    // 164 and 172.
    Bytes file = whole_file(info_of(17, 2, 0, 0, 96, 48), -1, {{1, 2, 3}, {4, 5, 6}});
    auto dir = directory(file);
    struct Field {
        int tag, type;
        std::uint32_t value;
    } expected[] = {{255, 3, 1},   {256, 3, 17},  {257, 3, 2},   {258, 3, 1},
                    {259, 3, 1},   {262, 3, 0},   {273, 4, 158}, {277, 3, 1},
                    {278, 4, 2},   {279, 4, 6},   {282, 5, 164}, {283, 5, 172}};
    ASSERT_EQ(dir.size(), 12u);
    for (const Field& f : expected) {
        // Asked before the lookups below, because operator[] on a missing tag would insert an
        // entry of zeros and hide that it was absent.
        ASSERT_TRUE(dir.count(f.tag)) << f.tag;
        EXPECT_EQ(dir[f.tag].type, f.type) << f.tag;
        EXPECT_EQ(dir[f.tag].count, 1u) << f.tag;
        EXPECT_EQ(dir[f.tag].value, f.value) << f.tag;
    }
    // The two bytes after a SHORT value are zero in Motorola order too.
    for (int i = 0; i < 12; ++i)
        if (file[10 + 12 * i + 3] == 3) {
            // Offset 10 within an entry is the second half of its value field. The type test above
            // reads the low byte of the type at offset 3, which holds only for Motorola order, the
            // one written here.
            EXPECT_EQ(read_value(file, 10 + 12 * i + 10, 2, true), 0u) << i;
        }
}

TEST(TiffWriterFormat, LargestWidthStripLengthIn32Bits) {
    // No rows are passed, as the directory is computed from info alone: 8191 bytes * 65535 lines =
    // 536797185, far beyond 16 bits.
    Bytes file = whole_file(info_of(65528, 65535), 0, {});
    auto dir = directory(file);
    EXPECT_EQ(dir[256].value, 65528u);
    EXPECT_EQ(dir[279].value, 536797185u);
    EXPECT_EQ(dir[282].value, 158u + 536797185u);
    EXPECT_EQ(dir[283].value, 166u + 536797185u);

    // One row of that width is 8191 bytes with 0 padding bits.
    Bytes row(8191, 0x00);
    OutputFile out;
    ASSERT_EQ(tiff::write_image_data(info_of(65528, 1), 0, row.data(), First, 1, 0, out.out()), 0);
    EXPECT_EQ(out.bytes(), row);
}

// One row through write_image_data alone.
Bytes strip_of(ImageInfo info, int reverse, const Bytes& line, std::uint16_t line_count = 1) {
    OutputFile out;
    // EXPECT and not ASSERT, since a fatal assertion can only be used in a function returning
    // void. The line buffer must hold line_count lines at the spacing info describes.
    EXPECT_EQ(tiff::write_image_data(info, reverse, line.data(), First, line_count, 0, out.out()), 0);
    return out.bytes();
}

// Art input has black as a clear bit and is inverted, mac-like input has it as a set bit and is
// not; reverse video inverts once more. So art 0x12 gives 0xED, and 0x12 again under reverse.
// Padding bits come out clear normally and set under reverse, whatever the input held there. The
// 0x77 is the even-padding byte of an art line and must not reach the strip.
TEST(TiffWriterRows, PaddingBitsAndPolarity) {
    struct Case {
        const char* what;
        std::uint16_t width;
        std::uint8_t is_art, even_padded;
        int reverse;
        Bytes line, strip;
    } cases[] = {
        // Width 1: one pixel and seven padding bits in the only byte.
        {"art 1 white", 1, 1, 1, 0, {0x80, 0x77}, {0x00}},
        {"art 1 black", 1, 1, 1, 0, {0x00, 0x77}, {0x80}},
        {"art 1 black reverse", 1, 1, 1, 1, {0x00, 0x77}, {0x7F}},
        {"mac-like 1 black", 1, 0, 0, 0, {0xFF}, {0x80}},
        {"mac-like 1 white reverse", 1, 0, 0, 1, {0x7F}, {0xFF}},
        // All white gives zero bytes for every input kind; all black under reverse
        // video gives zero pixels with the padding set.
        {"art 12 white", 12, 1, 1, 0, {0xFF, 0xF0}, {0x00, 0x00}},
        {"mac-like 12 white", 12, 0, 0, 0, {0x00, 0x0F}, {0x00, 0x00}},
        {"art 12 black reverse", 12, 1, 1, 1, {0x00, 0x00}, {0x00, 0x0F}},
        {"mac-like 12 black reverse", 12, 0, 0, 1, {0xFF, 0xF0}, {0x00, 0x0F}},
        // A multiple of 8 has no padding bits: the last byte goes through as it is.
        {"mac-like 16", 16, 0, 0, 0, {0x12, 0x35}, {0x12, 0x35}},
        {"art 16", 16, 1, 1, 0, {0x12, 0x35}, {0xED, 0xCA}},
        {"art 16 reverse", 16, 1, 1, 1, {0x12, 0x35}, {0x12, 0x35}},
        {"mac-like 16 reverse", 16, 0, 0, 1, {0x12, 0x35}, {0xED, 0xCA}},
    };
    for (const Case& c : cases) {
        // Compared after the call to show that the writer inverts and masks without touching the
        // buffer it was given.
        Bytes original = c.line;
        EXPECT_EQ(strip_of(info_of(c.width, 1, c.is_art, c.even_padded, 72, 72), c.reverse, c.line), c.strip)
            << c.what;
        EXPECT_EQ(c.line, original) << c.what << ": the caller's line changed";
    }
}

TEST(TiffWriterRows, SeveralLinesInOneCallFollowTheBufferSpacing) {
    Bitmap b = make_noise(17, 5, 7);  // 3 bytes a line, 4 in an ArtPlain buffer
    struct Case {
        Layout layout;
    } cases[] = {{Layout::ArtPlain}, {Layout::Mac}};
    for (const Case& c : cases) {
        FedPicture p = lay_out(b, c.layout);
        Bytes expected;  // black as a set bit, the padding bits clear
        for (int y = 0; y < 5; ++y) {
            Bytes row = pack_row(p.shown, y, true, 0);
            expected.insert(expected.end(), row.begin(), row.end());
        }
        // Five rows of 3 bytes. Stepping through the ArtPlain buffer by 3 instead of 4 would shift
        // every row after the first.
        ASSERT_EQ(expected.size(), 15u);
        EXPECT_EQ(strip_of(p.info, 0, joined_lines(p), 5), expected) << layout_name(c.layout);
    }
}

TEST(TiffWriterSwap, ReversesShortsLongsAndRationals) {
    Bytes shorts = hex_bytes("01 02 03 04 05 06");
    tiff::swap_tiff_value(3, 3, shorts.data());
    EXPECT_EQ(shorts, hex_bytes("02 01 04 03 06 05"));

    // The ninth byte lies beyond the two values and must stay, so the count is respected.
    Bytes longs = hex_bytes("01 02 03 04 05 06 07 08 09");
    tiff::swap_tiff_value(4, 2, longs.data());
    EXPECT_EQ(longs, hex_bytes("04 03 02 01 08 07 06 05 09"));

    // A rational is two longs, each reversed in its own place: 300/1 keeps its numerator first.
    // Reversing all eight bytes as one would exchange the two.
    Bytes rational = hex_bytes("2C 01 00 00 01 00 00 00");
    tiff::swap_tiff_value(5, 1, rational.data());
    EXPECT_EQ(rational, hex_bytes("00 00 01 2C 00 00 00 01"));

    // Types 1, 2, 6 and 7 have one-byte elements with no order to swap; 0 and 65535 are not TIFF
    // types and leave the data alone too.
    for (std::uint16_t type : {0, 1, 2, 6, 7, 65535}) {
        Bytes same = hex_bytes("01 02 03 04 05 06 07 08");
        tiff::swap_tiff_value(type, 2, same.data());
        EXPECT_EQ(same, hex_bytes("01 02 03 04 05 06 07 08")) << type;
    }
}

TEST(TiffWriterFormat, WidthWithoutBytesCountsNoStripBytes) {
    // 65528 is the last width that can be rounded up within 16 bits: 65528 + 7 = 65535, while
    // 65529 + 7 = 65536 no longer fits.
    for (std::uint16_t width : {0, 65529, 65535}) {
        OutputFile out;
        ASSERT_EQ(tiff::write_header(info_of(width, 4), 0, out.out()), 0);
        EXPECT_EQ(directory(out.bytes())[279].value, 0u) << width;
    }
}

// A refusal that sets an errno returns that errno as the status; one that leaves it at 0 returns
// ERR_WRITE_FAILED.
TEST(TiffWriterFailure, FailureWithoutErrnoIs8102AndStopsWriting) {
    ImageInfo info = info_of(576, 2);
    Bytes line(72, 0x3C);
    struct Case {
        // Bytes taken before the refusal, chosen to hit different places: 20 is inside the first
        // directory entry, 154 is just before the closing four zero bytes, 40 is inside the first
        // 72-byte line, and 4 and 8 are in the middle of the first resolution and right after it.
        size_t accepted;
        int error;
        int op;  // 0 header, 1 image data, 2 trailer
        Status expected;
    } cases[] = {
        {20, 0, 0, ERR_WRITE_FAILED}, {20, EIO, 0, EIO}, {154, 0, 0, ERR_WRITE_FAILED},
        {40, 0, 1, ERR_WRITE_FAILED}, {40, EIO, 1, EIO},
        {4, 0, 2, ERR_WRITE_FAILED},  {8, EIO, 2, EIO},
    };
    for (const Case& c : cases) {
        RefusingStream r(c.accepted, c.error);
        SKIP_WITHOUT(r.out, "refusing stream");
        Status s = c.op == 0   ? tiff::write_header(info, 0, r.out)
                   : c.op == 1 ? tiff::write_image_data(info, 0, line.data(), First, 2, 0, r.out)
                               : tiff::write_trailer(info, 0, r.out);
        EXPECT_EQ(s, c.expected) << c.op << "/" << c.accepted;
        EXPECT_EQ(r.received.size(), c.accepted);
        EXPECT_EQ(r.refusals, 1u) << "no write after the failed one";
    }
}

}  // namespace
