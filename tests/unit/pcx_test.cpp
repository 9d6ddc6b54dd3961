// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The PCX writer: the exact bytes of its header and coded lines, and its
// failures. Real PCX decoders read its files in the writers' decoder table
// (formats_e2e_test.cpp).
// What every writer does alike is in writer_properties_test.cpp.
#include <cerrno>

#include "support/failing_output.h"
#include "support/support.h"
#include "support/writer_harness.h"
#include "writers/pcx.h"
#include "writers/pcx_run.h"

namespace {

const Writer PCX = writer_of(FORMAT_PCX);

// What write_image_data puts for the given lines.
Bytes coded(ImageInfo info, int reverse, const Bytes& lines, std::uint16_t line_count = 1) {
    OutputFile out;
    // EXPECT rather than ASSERT, because a fatal assertion returns void and cannot stand in a
    // function with a result. A failed write is recorded and the bytes put so far are still handed
    // back.
    EXPECT_EQ(pcx::write_image_data(info, reverse, lines.data(), Middle, line_count, 0, out.out()), 0);
    return out.bytes();
}

Bytes header_of(ImageInfo info, std::int16_t option = 0) {
    OutputFile out;
    EXPECT_EQ(pcx::write_header(info, option, out.out()), 0);
    return out.bytes();
}

// The low byte comes first: 63 00 reads as 99. The index is not checked, so the tests assert the
// size before they call this.
unsigned word_at(const Bytes& b, size_t at) { return b[at] | (b[at + 1] << 8); }

TEST(PcxWriterFormat, HeaderBytes) {
    // After eight bytes come the last column and row, 99 (63 00) and 2, then the width and height
    // themselves, 100 and 3. The density of 300 by 150 given below appears nowhere in the expected
    // bytes.
    Bytes expected = hex_bytes(
        "0A 05 01 01  00 00 00 00  63 00 02 00  64 00 03 00"
        " 00 00 00  FF FF FF");
    expected.resize(64, 0);
    // This lands at offset 64. 100 pixels need 13 bytes, rounded up to an even 14, which is the 0E
    // 00 at offset 66. The zeros that resize adds before and after are compared too, so a stray
    // byte there fails the test.
    expected = expected + hex_bytes("00 01 0E 00");
    expected.resize(128, 0);
    for (std::int16_t option : {0, -1, 7}) EXPECT_EQ(header_of(info_of(100, 3, 1, 1, 300, 150), option), expected) << option;
}

TEST(PcxWriterFormat, HeaderSizesAndBytesPerLine) {
    struct Case {
        std::uint16_t width, height;
        // The bytes per line are rounded up to an even count: 17 pixels take 3 bytes, hence 4,
        // while 2041 take 256 and stay so. The maxima are last coordinates, so a 1 x 1 picture has
        // 0 and 0.
        unsigned xmax, ymax, bytes_per_line;
    } cases[] = {
        {576, 720, 575, 719, 72}, {1, 1, 0, 0, 2},     {8, 2, 7, 1, 2},
        {16, 5, 15, 4, 2},        {17, 5, 16, 4, 4},   {2041, 9, 2040, 8, 256},
        // Kept in range: 8192 bytes a line, not the 0 that a 16-bit width + 15 would give.
        {65520, 1, 65519, 0, 8190}, {65521, 1, 65520, 0, 8192}, {65528, 1, 65527, 0, 8192},
    };
    for (const Case& c : cases) {
        Bytes h = header_of(info_of(c.width, c.height, 0, 0, 300, 150));
        ASSERT_EQ(h.size(), 128u);
        EXPECT_EQ(word_at(h, 8), c.xmax) << c.width;
        EXPECT_EQ(word_at(h, 10), c.ymax) << c.width;
        EXPECT_EQ(word_at(h, 12), c.width) << c.width;
        EXPECT_EQ(word_at(h, 14), c.height) << c.width;
        EXPECT_EQ(word_at(h, 66), c.bytes_per_line) << c.width;
    }
}

// Coded lines are white-set: ART lines go out as they are, black-set ones complemented, and
// reverse swaps the two. Padding bits are made white before that, so the 0F that ends a black-set
// white line becomes 00, then FF, and joins the run of 13.
TEST(PcxWriterLines, CodedBytes) {
    struct Case {
        const char* what;
        ImageInfo info;
        int reverse;
        // A run is C0 plus its length, at most 63, then the value, so 72 equal bytes split into 63
        // and 9: FF FF C9 FF. A lone byte below C0 stands for itself. An odd byte count adds a pad
        // byte, 00 or, in a complemented line, FF, coded apart from an equal run: CD FF C1 FF, not
        // CE FF.
        Bytes line, expected;
    } cases[] = {
        {"576 all white", info_of(576, 1, 0, 0, 300, 150), 0, repeated(72, 0x00), hex_bytes("FF FF C9 FF")},
        {"576 all black", info_of(576, 1, 0, 0, 300, 150), 0, repeated(72, 0xFF), hex_bytes("FF 00 C9 00")},
        {"576 all white, reverse", info_of(576, 1, 0, 0, 300, 150), 1, repeated(72, 0x00), hex_bytes("FF 00 C9 00")},
        {"640 of FF, art", info_of(640, 1, 1, 1, 300, 150), 0, repeated(80, 0xFF), hex_bytes("FF FF D1 FF")},
        {"640 of FF, black-set, reverse", info_of(640, 1, 0, 0, 300, 150), 1, repeated(80, 0xFF), hex_bytes("FF FF D1 FF")},
        {"100 art white", info_of(100, 1, 1, 1, 300, 150), 0, repeated(13, 0xFF) + hex_bytes("00"), hex_bytes("CD FF 00")},
        {"100 art white, reverse", info_of(100, 1, 1, 1, 300, 150), 1, repeated(13, 0xFF) + hex_bytes("00"), hex_bytes("CD 00 C1 FF")},
        {"100 art white, junk padding bits", info_of(100, 1, 1, 1, 300, 150), 0, repeated(12, 0xFF) + hex_bytes("F0 33"),
         hex_bytes("CD FF 00")},
        {"100 black-set white, junk padding bits", info_of(100, 1, 0, 0, 300, 150), 0, repeated(12, 0x00) + hex_bytes("0F"),
         hex_bytes("CD FF C1 FF")},
        {"1 art white", info_of(1, 1, 1, 1, 300, 150), 0, hex_bytes("80 00"), hex_bytes("C1 FF 00")},
        {"1 art white, reverse", info_of(1, 1, 1, 1, 300, 150), 1, hex_bytes("80 00"), hex_bytes("00 C1 FF")},
        {"1 art black", info_of(1, 1, 1, 1, 300, 150), 0, hex_bytes("00 00"), hex_bytes("7F 00")},
        {"16 black-set, no padding", info_of(16, 1, 0, 0, 300, 150), 0, hex_bytes("12 34"), hex_bytes("C1 ED C1 CB")},
        {"16 art, no padding", info_of(16, 1, 1, 1, 300, 150), 0, hex_bytes("12 34"), hex_bytes("12 34")},
        {"lone C5 and 3F", info_of(32, 1, 1, 1, 300, 150), 0, hex_bytes("3F C5 01 02"), hex_bytes("3F C1 C5 01 02")},
        {"two equal bytes", info_of(32, 1, 1, 1, 300, 150), 0, hex_bytes("05 05 C7 C7"), hex_bytes("C2 05 C2 C7")},
        {"63 at the end", info_of(512, 1, 1, 1, 300, 150), 0, hex_bytes("01") + repeated(63, 0x55), hex_bytes("01 FF 55")},
        {"63 then another", info_of(512, 1, 1, 1, 300, 150), 0, repeated(63, 0x55) + hex_bytes("01"), hex_bytes("FF 55 01")},
        {"64 low", info_of(512, 1, 1, 1, 300, 150), 0, repeated(64, 0x55), hex_bytes("FF 55 55")},
        {"64 high", info_of(512, 1, 1, 1, 300, 150), 0, repeated(64, 0xC3), hex_bytes("FF C3 C1 C3")},
        {"126", info_of(1008, 1, 1, 1, 300, 150), 0, repeated(126, 0x22), hex_bytes("FF 22 FF 22")},
        {"100", info_of(800, 1, 1, 1, 300, 150), 0, repeated(100, 0x22), hex_bytes("FF 22 E5 22")},
    };
    for (const Case& c : cases) {
        // Whitening the padding and complementing must not happen in place, since the line belongs
        // to the caller; the copy taken before the call shows it.
        Bytes original = c.line;
        EXPECT_EQ(coded(c.info, c.reverse, c.line), c.expected) << c.what;
        EXPECT_EQ(c.line, original) << c.what << ": the caller's line changed";
    }
}

TEST(PcxWriterLines, SeveralLinesInOneCallFollowTheBufferSpacing) {
    // 17 pixels: 3 bytes a line, 4 in an ArtPlain buffer; each line codes 3 bytes and a pad byte.
    FedPicture p = lay_out(make_noise(17, 4, 11), Layout::ArtPlain);
    Bytes expected;
    for (int y = 0; y < 4; ++y) {
        // Taken from the picture, not from the buffer given to the writer, so whatever the buffer
        // holds beyond the width cannot reach the expected bytes.
        Bytes row = pack_row(p.shown, y, false, 1);  // a set bit white, padding white
        for (std::uint8_t b : row) expected = expected + (b >= 0xC0 ? Bytes{0xC1, b} : Bytes{b});
        expected.push_back(0x00);
    }
    // Noise rarely repeats a byte; make sure this picture has no run to code.
    for (int y = 0; y < 4; ++y) {
        Bytes row = pack_row(p.shown, y, false, 1);
        // The bytes expected above contain no runs, so an equal pair would make them wrong; the
        // ASSERT stops the test before the comparison.
        ASSERT_TRUE(row[0] != row[1] && row[1] != row[2]) << y;
    }
    // Stepping by 3 bytes instead of 4 would start the second line at the first one's pad byte.
    EXPECT_EQ(coded(p.info, 0, joined_lines(p), 4), expected);
}

TEST(PcxWriterLines, WriteRun) {
    struct Case {
        std::uint8_t value;
        unsigned n;
        // The number of bytes put. 0 means either an empty run or a failed put, so a caller has to
        // know that n is not 0 to read it as a failure.
        int result;
        Bytes put;
    } cases[] = {
        {0x00, 0, 0, {}},           {0x00, 1, 1, {0x00}},       {0x3F, 1, 1, {0x3F}},
        {0xBF, 1, 1, {0xBF}},       {0xC0, 1, 2, {0xC1, 0xC0}}, {0xFF, 1, 2, {0xC1, 0xFF}},
        {0x12, 2, 2, {0xC2, 0x12}}, {0xAA, 63, 2, {0xFF, 0xAA}},
    };
    for (const Case& c : cases) {
        OutputFile out;
        EXPECT_EQ(pcx::write_pcx_run(c.value, c.n, out.out()), c.result) << int(c.value) << "x" << c.n;
        EXPECT_EQ(out.bytes(), c.put) << int(c.value) << "x" << c.n;
    }
    // The stream takes one byte and refuses the next: the count C5 gets through, the value D0 does
    // not, and the result must be 0, not 1.
    RefusingStream r(1, 0);
    SKIP_WITHOUT(r.out, "refusing stream");
    EXPECT_EQ(pcx::write_pcx_run(0xD0, 5, r.out), 0) << "a failed put";
}

TEST(PcxWriterFormat, OneLinePictureHasNoTrailer) {
    Bytes file = written_file(PCX, lay_out(make_solid(576, 1, false), Layout::Mac), 0);
    // The 128 header bytes and the four of the only line. With one line the last row is 0 while
    // the height stays 1.
    ASSERT_EQ(file.size(), 132u);
    EXPECT_EQ(word_at(file, 10), 0u);
    EXPECT_EQ(word_at(file, 14), 1u);
    EXPECT_EQ(Bytes(file.begin() + 128, file.end()), hex_bytes("FF FF C9 FF"));
}

TEST(PcxWriterFailure, FailedPutAbandonsTheLine) {
    // Noise, so that the line codes to many bytes; the stream refuses part way.
    FedPicture p = lay_out(make_noise(576, 2, 9), Layout::Mac);
    Bytes whole = coded(p.info, 0, p.lines[0]);
    // Keeps the largest limit below, 50 bytes, inside the first line, and the prefix taken from
    // these bytes within their range.
    ASSERT_GT(whole.size(), 60u);
    struct Case {
        size_t accepted;
        int error;
        // A refusal that sets no error number gives ERR_WRITE_FAILED; otherwise the system's own
        // number is passed on.
        Status expected;
    } cases[] = {{0, 0, ERR_WRITE_FAILED}, {37, 0, ERR_WRITE_FAILED}, {37, EIO, EIO}, {50, ENOSPC, ENOSPC}};
    for (const Case& c : cases) {
        RefusingStream r(c.accepted, c.error);
        SKIP_WITHOUT(r.out, "refusing stream");
        // With two lines announced, the single refusal checked below also shows that the writer
        // does not go on to the next line.
        EXPECT_EQ(pcx::write_image_data(p.info, 0, p.lines[0].data(), First, 2, 0, r.out), c.expected)
            << c.accepted;
        EXPECT_EQ(r.received, Bytes(whole.begin(), whole.begin() + c.accepted)) << c.accepted;
        EXPECT_EQ(r.refusals, 1u) << "nothing put after the failed put";
    }
    // 100 is less than the header's 128 bytes, so the refusal falls inside the header.
    RefusingStream r(100, 0);
    EXPECT_EQ(pcx::write_header(p.info, 0, r.out), ERR_WRITE_FAILED);
    EXPECT_EQ(r.refusals, 1u);
}

}  // namespace
