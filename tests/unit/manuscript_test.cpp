// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The Manuscript writer: the exact example files, run coding, the form chosen
// by the option number alone, failure statuses, and the reader that shows its
// files' pixels in the writers' decoder table (formats_e2e_test.cpp).
// What every writer does alike is in writer_properties_test.cpp.
#include <cerrno>
#include <cstdio>

#include "support/output_decoders.h"
#include "support/failing_output.h"
#include "support/support.h"
#include "support/writer_harness.h"
#include "writers/manuscript.h"

namespace {

// Checks both forms of a Manuscript file against literal bytes. The nine-byte header is the letter
// B or R, then x density, y density, line count and bytes per line as little-endian 16-bit values.
// A B line is packed bytes with black as a set bit; an R line is run bytes, with the top bit set
// for black and the length in the low seven bits, 0 meaning 128. Pictures come from lay_out or,
// where exact input bits matter, raw_lines, and manuscript_file turns them into bytes.
const Writer MANUSCRIPT = writer_of(FORMAT_BIT);

Bytes bytes_of(std::initializer_list<int> values) {
    Bytes b;
    for (int v : values) b.push_back(static_cast<std::uint8_t>(v));
    return b;
}

// The reverse flag comes before the option and both are integers, so swapped arguments would still
// compile.
Bytes manuscript_file(const FedPicture& fed, int reverse, std::int16_t option, const Writer& w = MANUSCRIPT) {
    return written_file(w, fed, reverse, option);
}

// A picture given directly as its scan lines.
FedPicture raw_lines(int width, std::uint8_t is_art, std::uint8_t even_padded, std::vector<Bytes> lines) {
    // is_art sets the meaning of the given bits: with 1 a set bit is white, as in
    // TwelvePixelArtPicture, and with 0 it is black, as in ExactRunBytes.
    return given_lines(static_cast<std::uint16_t>(width), is_art, even_padded, std::move(lines));
}

// Densities 72 and 72, 720 lines (0x02D0) and 72 bytes per line. The header holds no width in
// pixels, so a reader cannot tell padding from picture.
const Bytes MAC_B_HEADER = bytes_of({0x42, 0x48, 0x00, 0x48, 0x00, 0xD0, 0x02, 0x48, 0x00});
const Bytes MAC_R_HEADER = bytes_of({0x52, 0x48, 0x00, 0x48, 0x00, 0xD0, 0x02, 0x48, 0x00});

Bytes times(int count, const Bytes& line) {
    Bytes all;
    for (int i = 0; i < count; ++i) all = all + line;
    return all;
}

}  // namespace

TEST(ManuscriptFiles, TwelvePixelArtPicture) {
    // Lines FF F0 and 0F F0 with white as a set bit; the 4 padding bits are black junk.
    FedPicture fed = raw_lines(12, 1, 1, {{0xFF, 0xF0}, {0x0F, 0xF0}});
    EXPECT_EQ(manuscript_file(fed, 0, 0),
              bytes_of({0x42, 0x48, 0x00, 0x48, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00, 0xF0,
                        0x00}));
    const Bytes runs = bytes_of({0x52, 0x48, 0x00, 0x48, 0x00, 0x02, 0x00, 0x02, 0x00, 0x10,
                                 0x84, 0x0C});
    // Negative and extreme values show that any option other than 0 selects the R form, not just
    // 1.
    for (std::int16_t option : {1, -1, 2, 32767, -32768})
        EXPECT_EQ(manuscript_file(fed, 0, option), runs) << "option " << option;
}

TEST(ManuscriptFiles, MacPageSolidLines) {
    struct Case {
        bool black;
        int reverse;
        std::int16_t option;
        Bytes header, line;
    } cases[] = {
        {false, 0, 0, MAC_B_HEADER, repeated(72, 0x00)},
        {true, 0, 0, MAC_B_HEADER, repeated(72, 0xFF)},
        {false, 1, 0, MAC_B_HEADER, repeated(72, 0xFF)},
        {true, 1, 0, MAC_B_HEADER, repeated(72, 0x00)},
        {false, 0, 1, MAC_R_HEADER, bytes_of({0x00, 0x00, 0x00, 0x00, 0x40})},
        {true, 0, 1, MAC_R_HEADER, bytes_of({0x80, 0x80, 0x80, 0x80, 0xC0})},
        {false, 1, 1, MAC_R_HEADER, bytes_of({0x80, 0x80, 0x80, 0x80, 0xC0})},
        {true, 1, -1, MAC_R_HEADER, bytes_of({0x00, 0x00, 0x00, 0x00, 0x40})},
    };
    // 576 pixels are 4 * 128 + 64, so a white line is four 0x00 and a 0x40, and a black one has
    // 0x80 added to each. Runs start anew on every line, even though the neighbouring lines have
    // the same colour.
    for (const Case& c : cases) {
        FedPicture fed = lay_out(make_solid(576, 720, c.black), Layout::Mac);
        EXPECT_EQ(manuscript_file(fed, c.reverse, c.option), c.header + times(720, c.line))
            << "black " << c.black << " reverse " << c.reverse << " option " << c.option;
    }
}

TEST(ManuscriptRuns, ExactRunBytes) {
    // The lengths surround the limit of 128: 127 black is 0xFF, 128 is 0x80, and 129 white splits
    // into 0x00 and 0x01. Padding counts as white, so 13 white pixels grow into a run of 16
    // (0x10), while 13 black ones are followed by a run of 3 (0x8D, 0x03).
    struct Case {
        const char* what;
        int width;
        Bytes line;   // as a MAC-like reader gives it: a set bit is black
        Bytes runs;
    } cases[] = {
        {"run across a byte boundary", 16, {0x0F, 0xFF}, {0x04, 0x8C}},
        {"16 white bytes", 128, repeated(16, 0x00), {0x00}},
        {"16 black bytes", 128, repeated(16, 0xFF), {0x80}},
        {"17 white bytes", 136, repeated(17, 0x00), {0x00, 0x08}},
        {"17 black bytes", 136, repeated(17, 0xFF), {0x80, 0x88}},
        {"127 black then white", 128, repeated(15, 0xFF) + Bytes{0xFE}, {0xFF, 0x01}},
        {"129 white then black", 136, repeated(16, 0x00) + Bytes{0x7F}, {0x00, 0x01, 0x87}},
        {"padding joins a white run", 13, {0x00, 0x00}, {0x10}},
        {"padding cuts a black run", 13, {0xFF, 0xFF}, {0x8D, 0x03}},
    };
    for (const Case& c : cases) {
        FedPicture fed = raw_lines(c.width, 0, 0, {c.line});
        Bytes file = manuscript_file(fed, 0, 1);
        EXPECT_EQ(Bytes(file.begin() + 9, file.end()), c.runs) << c.what;
    }
}

TEST(ManuscriptRuns, AlternatingPixelsGiveOneRunBytePerPixel) {
    for (std::uint8_t pattern : {0x55, 0xAA}) {
        FedPicture fed = raw_lines(24, 0, 0, {repeated(3, pattern), repeated(3, pattern)});
        Bytes file = manuscript_file(fed, 0, 1);
        // A run of one pixel still takes a whole byte, so each 24-pixel line needs 24 bytes where
        // the B form needs 3.
        ASSERT_EQ(file.size(), 9u + 2u * 24u);
        for (size_t i = 0; i < 48; ++i) {
            // The top bit is the leftmost pixel. i % 8 stays in step on the second line because 24
            // pixels fill whole bytes.
            int pixel = (pattern >> (7 - i % 8)) & 1;
            EXPECT_EQ(file[9 + i], pixel ? 0x81 : 0x01) << i;
        }
    }
}

TEST(ManuscriptForm, ZeroLinesIsTheHeaderAlone) {
    FedPicture fed = lay_out(Bitmap(100, 0), Layout::ArtPacked, 300, 150);
    // The densities 300 (0x012C) and 150 (0x0096) and the 13 bytes that a 100-pixel line would
    // take are still recorded.
    EXPECT_EQ(manuscript_file(fed, 0, 0),
              bytes_of({0x42, 0x2C, 0x01, 0x96, 0x00, 0x00, 0x00, 0x0D, 0x00}));
}

TEST(ManuscriptFailure, FailedWritesGiveErrnoOr8102) {
    FedPicture fed = lay_out(make_noise(300, 6, 4), Layout::Mac);
    for (std::int16_t option : {0, 1}) {
        // The header alone, then a failure one byte into the second line.
        const Bytes whole = manuscript_file(fed, 0, option);
        const size_t first_line = manuscript_file(raw_lines(300, 0, 0, {fed.lines[0]}), 0, option).size() - 9;
        for (int fail_errno : {0, ENOSPC}) {
            const Status expected = fail_errno ? ENOSPC : ERR_WRITE_FAILED;
            RefusingStream header(8, fail_errno);
            SKIP_WITHOUT(header.out, "refusing stream");
            EXPECT_EQ(manuscript::write_header(fed.info, option, header.out), expected);
            EXPECT_EQ(header.first_refused_size, 9u) << "the header is one block";

            RefusingStream r(9 + first_line + 1, fail_errno);
            EXPECT_EQ(drive_writer(MANUSCRIPT, fed, 0, option, r.out), expected) << option;
            EXPECT_EQ(r.received, Bytes(whole.begin(), whole.begin() + 9 + first_line + 1)) << option;
            EXPECT_EQ(r.refusals, 1u) << "nothing written after the refused write";
            // The B form writes a line as one block, the R form its run bytes one by one.
            EXPECT_EQ(r.first_refused_size, option ? 1u : first_line) << option;
        }
    }
}

TEST(ManuscriptReader, ReadsTheExampleFiles) {
    ManuscriptImage image;
    std::string why;
    ASSERT_TRUE(read_manuscript(bytes_of({0x52, 0x48, 0x00, 0x48, 0x00, 0x02, 0x00, 0x02, 0x00,
                                          0x10, 0x84, 0x0C}),
                                image, &why))
        << why;
    EXPECT_EQ(image.form, 'R');
    EXPECT_EQ(image.x_density, 72);
    EXPECT_EQ(image.y_density, 72);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.bytes_per_line, 2);
    // The reader expands runs into packed bytes with black as a set bit, the same polarity as the
    // B form.
    EXPECT_EQ(image.lines, (std::vector<Bytes>{{0x00, 0x00}, {0xF0, 0x00}}));  // the first 4 pixels of line 1 black
    // 0x11 is a white run of 17 pixels, one more than two bytes per line can hold.
    EXPECT_FALSE(read_manuscript(bytes_of({0x52, 0x48, 0x00, 0x48, 0x00, 0x01, 0x00, 0x02, 0x00,
                                           0x11}),
                                 image))
        << "a run across the line end";
    // The header announces one line of two bytes, but a single byte follows it.
    EXPECT_FALSE(read_manuscript(bytes_of({0x42, 0x48, 0x00, 0x48, 0x00, 0x01, 0x00, 0x02, 0x00,
                                           0x00}),
                                 image))
        << "a short line";
}
