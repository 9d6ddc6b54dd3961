// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The GEM IMG writer: exact headers and item layout, padding and polarity,
// and failure statuses. netpbm's gemtopnm reads its files in the writers'
// decoder table (formats_e2e_test.cpp).
// What every writer does alike is in writer_properties_test.cpp.
#include <cerrno>
#include <cstdio>

#include "support/failing_output.h"
#include "support/support.h"
#include "support/writer_harness.h"
#include "writers/gem_img.h"

namespace {

// Runs pictures through the writer and compares the resulting bytes with literal values or with
// rows packed by pack_row. A file is a 16-byte header of big-endian words, then for each line one
// or more items made of 0x80, a length byte and 1 to 255 data bytes. gem_file produces the bytes,
// header_of uses it to get a header alone, and split_lines takes a body apart into its items. The
// failure test also drives the writer into streams that refuse bytes past a set count.
const Writer GEM = writer_of(FORMAT_IMG);

// Takes ints so that expected bytes can be listed as plain hex; the cast keeps only the low eight
// bits of each value.
Bytes bytes_of(std::initializer_list<int> values) {
    Bytes b;
    for (int v : values) b.push_back(static_cast<std::uint8_t>(v));
    return b;
}

// Writes the picture into a temporary file and returns the file's bytes.
Bytes gem_file(const FedPicture& fed, int reverse, Status* status = nullptr, std::int16_t option = 0) {
    TempDir dir;
    Status s = write_picture_file(GEM, fed, reverse, option, dir / "out.img");
    // A caller that passes status judges the result itself. Without one, a non-zero status fails
    // the test here, yet the bytes are still read and returned, because EXPECT_EQ does not leave
    // the function.
    if (status) *status = s;
    else EXPECT_EQ(s, 0);
    return read_file(dir / "out.img");
}

// Sets no lines in the picture, so no body follows even when info asks for one: info_of(576, 720)
// gives just 16 bytes, with 720 in the last word.
Bytes header_of(ImageInfo info) {
    FedPicture p;
    p.info = info;
    return gem_file(p, 0);
}

// Both vectors are indexed by line, and the sizes in items[y] add up to lines[y].size(). The sizes
// are kept because the joined data no longer shows where it was cut.
struct CodedLines {
    std::vector<Bytes> lines;                // the data bytes of each line
    std::vector<std::vector<int>> items;     // the item sizes of each line
};

// Splits the body of a file from this writer into lines of bit strings, each
// line R bytes; false when anything else is found.
bool split_lines(const Bytes& file, int row_bytes, int height, CodedLines& out, std::string& why) {
    size_t at = 16;
    for (int y = 0; y < height; ++y) {
        Bytes line;
        std::vector<int> items;
        // Nothing in the file marks the end of a line; it is complete when its items add up to
        // row_bytes, for example 255 and 1 for 256.
        while (static_cast<int>(line.size()) < row_bytes) {
            // The marker and the length byte must both be there before either is read.
            if (at + 2 > file.size()) return why = "file ends in line " + std::to_string(y), false;
            if (file[at] != 0x80) return why = "not a bit string at " + std::to_string(at), false;
            int n = file[at + 1];
            // An empty item adds no data, and one that runs past row_bytes would mix two lines.
            if (n == 0 || static_cast<int>(line.size()) + n > row_bytes)
                return why = "bad item length at " + std::to_string(at), false;
            // Tested before the insert below, whose end iterator must stay within the file.
            if (at + 2 + n > file.size()) return why = "item cut short", false;
            line.insert(line.end(), file.begin() + at + 2, file.begin() + at + 2 + n);
            items.push_back(n);
            at += 2 + n;
        }
        // Reached only for a complete line, so after a failure out holds the lines before the bad
        // one. Nothing clears out, so the caller has to pass an empty one.
        out.lines.push_back(line);
        out.items.push_back(items);
    }
    if (at != file.size()) return why = "bytes after the last line", false;
    return true;
}

}  // namespace

TEST(GemImgHeader, ExactBytes) {
    struct Case {
        ImageInfo info;
        Bytes expected;
    } cases[] = {
        {info_of(576, 720),
         bytes_of({0x00, 0x01, 0x00, 0x08, 0x00, 0x01, 0x00, 0x02, 0x01, 0x61, 0x01, 0x61, 0x02,
                   0x40, 0x02, 0xD0})},
        {info_of(100, 3, 0, 0, 300, 150),
         bytes_of({0x00, 0x01, 0x00, 0x08, 0x00, 0x01, 0x00, 0x02, 0x00, 0x55, 0x00, 0xA9, 0x00,
                   0x64, 0x00, 0x03})},
    };
    // The fifth and sixth words are the pixel width and height in microns: 300 per inch gives 85
    // (0x55) and 150 gives 169 (0xA9), so the unequal pair also proves their order. The last two
    // words are the width in pixels, not rounded up to bytes, and the line count.
    for (const Case& c : cases) EXPECT_EQ(header_of(c.info), c.expected) << c.info.width;
}

// Microns are 25400 / density rounded to the nearest whole number: 75 gives 338.67, hence 339. An
// exact half rounds up, so 50800 still gives 1, while 50801 falls just short of a half and gives
// 0.
TEST(GemImgHeader, MicronsPerDensity) {
    struct Case {
        int density, microns;
    } cases[] = {{72, 353},  {75, 339},  {96, 265},    {100, 254},   {150, 169},
                 {200, 127}, {300, 85},  {600, 42},    {1, 25400},   {3, 8467},
                 {50800, 1}, {50801, 0}, {65535, 0}};
    for (const Case& c : cases) {
        Bytes h = header_of(info_of(8, 0, 0, 0, c.density, c.density));
        ASSERT_EQ(h.size(), 16u);
        EXPECT_EQ(h[8] * 256 + h[9], c.microns) << "x density " << c.density;
        EXPECT_EQ(h[10] * 256 + h[11], c.microns) << "y density " << c.density;
    }
}

TEST(GemImgLines, MacPageIsHeaderAndBitStringsOf72Bytes) {
    Bitmap page = make_test_picture(576, 720);
    Bytes file = gem_file(lay_out(page, Layout::Mac), 0);
    // 16 + 720 * (2 + 72) = 53296. Asserted first because the loop indexes the file by this fixed
    // stride of 74.
    ASSERT_EQ(file.size(), 53296u);
    for (int y = 0; y < 720; ++y) {
        size_t at = 16 + static_cast<size_t>(y) * 74;
        ASSERT_EQ(file[at], 0x80) << y;
        ASSERT_EQ(file[at + 1], 0x48) << y;
        Bytes data(file.begin() + at + 2, file.begin() + at + 74);
        ASSERT_EQ(data, pack_row(page, y, true, 0)) << y;
    }
}

// The widths sit on both sides of the 255-byte item limit: 2040 pixels are 255 bytes and fill one
// item, while 2041 need 256 and push one byte into a second.
TEST(GemImgLines, ItemsPerLineLength) {
    struct Case {
        int width;
        std::vector<int> items;
    } cases[] = {
        {1, {1}},         {8, {1}},         {100, {13}},         {2032, {254}},
        {2033, {255}},    {2040, {255}},    {2041, {255, 1}},    {2048, {255, 1}},
        {2049, {255, 2}}, {4080, {255, 255}}, {4081, {255, 255, 1}}, {65528, {}},
    };
    for (const Case& c : cases) {
        int r = (c.width + 7) / 8;
        std::vector<int> expected = c.items;
        if (c.width == 65528) {  // 8191 bytes: 32 full items and 31 bytes
            expected.assign(32, 255);
            expected.push_back(31);
        }
        FedPicture fed = lay_out(make_noise(c.width, 2, c.width), Layout::Mac);
        Bytes file = gem_file(fed, 0);
        CodedLines coded;
        std::string why;
        ASSERT_TRUE(split_lines(file, r, 2, coded, why)) << c.width << ": " << why;
        // Each item costs two bytes on top of its data, and (r + 254) / 255 rounds the item count
        // up. Width 2041 has r = 256 and two items, so 260 bytes a line and 536 in the file.
        EXPECT_EQ(file.size(), 16u + 2u * (r + 2 * ((r + 254) / 255))) << c.width;
        for (int y = 0; y < 2; ++y) {
            EXPECT_EQ(coded.items[y], expected) << c.width;
            EXPECT_EQ(coded.lines[y], pack_row(fed.shown, y, true, 0)) << c.width;
        }
    }
}

TEST(GemImgLines, HundredWideLineHasFourWhitePaddingBits) {
    // R = 13, P = 4, M = 0xF0: the low nibble of byte 12 is padding.
    for (Layout layout : {Layout::ArtPlain, Layout::Mac}) {
        for (int reverse : {0, 1}) {
            FedPicture fed = lay_out(make_noise(100, 3, 5), layout, 300, 150);
            Bytes file = gem_file(fed, reverse);
            ASSERT_EQ(file.size(), 16u + 3u * 15u);
            for (int y = 0; y < 3; ++y) {
                size_t at = 16 + static_cast<size_t>(y) * 15;
                EXPECT_EQ(file[at], 0x80);
                EXPECT_EQ(file[at + 1], 0x0D);
                // Reverse flips pixels and padding together, so the padding keeps the value of
                // white: 0 normally, 1 in reverse.
                Bytes expected = pack_row(fed.shown, y, reverse == 0, reverse);
                EXPECT_EQ(Bytes(file.begin() + at + 2, file.begin() + at + 15), expected)
                    << layout_name(layout) << " reverse " << reverse << " line " << y;
            }
        }
    }
}

TEST(GemImgLines, SolidLinesAreBitStringsOfOneByteValue) {
    // Thirteen black pixels end in 11111 and padding 000, which is 0xF8; reversed they end in
    // 00000 and 111, which is 0x07. White lines show no seam between pixels and padding.
    struct Case {
        bool black;
        int reverse;
        std::uint8_t body, last;  // last byte of a 13-pixel line: 5 pixels, 3 padding bits
    } cases[] = {
        {false, 0, 0x00, 0x00},
        {true, 0, 0xFF, 0xF8},
        {true, 1, 0x00, 0x07},
        {false, 1, 0xFF, 0xFF},
    };
    for (Layout layout : {Layout::ArtPlain, Layout::Mac}) {
        for (const Case& c : cases) {
            Bytes file = gem_file(lay_out(make_solid(13, 2, c.black), layout), c.reverse);
            Bytes line = {0x80, 0x02, c.body, c.last};
            Bytes expected = header_of(info_of(13, 2));
            expected.insert(expected.end(), line.begin(), line.end());
            expected.insert(expected.end(), line.begin(), line.end());
            EXPECT_EQ(file, expected) << layout_name(layout) << " black " << c.black
                                      << " reverse " << c.reverse;
        }
    }
}

TEST(GemImgLines, OneLineAndNoLines) {
    Bytes one = gem_file(lay_out(make_solid(16, 1, true), Layout::ArtPacked), 0);
    EXPECT_EQ(one, bytes_of({0x00, 0x01, 0x00, 0x08, 0x00, 0x01, 0x00, 0x02, 0x01, 0x61, 0x01,
                             0x61, 0x00, 0x10, 0x00, 0x01, 0x80, 0x02, 0xFF, 0xFF}));
    // A picture without lines still gets its full header, with a line count of 0.
    Bytes none = gem_file(lay_out(Bitmap(16, 0), Layout::ArtPacked), 0);
    EXPECT_EQ(none, bytes_of({0x00, 0x01, 0x00, 0x08, 0x00, 0x01, 0x00, 0x02, 0x01, 0x61, 0x01,
                              0x61, 0x00, 0x10, 0x00, 0x00}));
}

TEST(GemImgFailure, BlockWriteFailuresGiveErrnoOr8102) {
    // 4080 pixels: two items of 255 per line, each one block of 257 bytes.
    // The second item of line 0 is refused after 100 of its bytes.
    FedPicture fed = lay_out(make_noise(4080, 3, 9), Layout::Mac);
    const Bytes whole = gem_file(fed, 0);
    for (int fail_errno : {0, ENOSPC, EIO}) {
        RefusingStream r(16 + 257 + 100, fail_errno);
        SKIP_WITHOUT(r.out, "refusing stream");
        // A stream may fail without setting errno; the writer must still report a failure then,
        // and uses ERR_WRITE_FAILED.
        EXPECT_EQ(drive_writer(GEM, fed, 0, 0, r.out), fail_errno ? fail_errno : ERR_WRITE_FAILED);
        EXPECT_EQ(r.received, Bytes(whole.begin(), whole.begin() + 16 + 257 + 100));
        EXPECT_EQ(r.refusals, 1u) << "nothing written after the refused item";
        EXPECT_EQ(r.first_refused_size, 257u);
    }
    // One byte too small for the header, so a header written in pieces would show a smaller
    // refused size.
    RefusingStream header(15, 0);
    EXPECT_EQ(gem_img::write_header(fed.info, 0, header.out), ERR_WRITE_FAILED);
    EXPECT_EQ(header.first_refused_size, 16u) << "the header is one block";
    EXPECT_EQ(header.refusals, 1u);
}

