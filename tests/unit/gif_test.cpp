// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The GIF writer: the known files byte for byte, the sub-block framing,
// padding and polarity rules, and failures of the output. Real decoders
// read its files in the writers' decoder table (formats_e2e_test.cpp).
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "support/output_decoders.h"
#include "support/failing_output.h"
#include "support/support.h"
#include "support/writer_harness.h"
#include "writers/gif.h"
#include "writers/writer_context.h"

namespace {

const Writer GIF = writer_of(FORMAT_GIF);

const Bytes ten_by_two_file = {0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0x0A, 0x00, 0x02, 0x00,
                               0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x2C,
                               0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x02, 0x00, 0x00, 0x02,
                               0x05, 0x8C, 0x8F, 0xA0, 0xCB, 0x05, 0x00, 0x3B};

FedPicture ten_by_two() { return given_lines(10, 1, 1, {{0xFF, 0xC0}, {0x00, 0x00}}); }

TEST(GifWriter, TenByTwoArtPictureGivesTheKnownFile) {
    EXPECT_EQ(written_file(GIF, ten_by_two(), 0), ten_by_two_file);
}

TEST(GifWriter, ReverseVideoSwapsTheTwoIndices) {
    Bytes expected = ten_by_two_file;
    const Bytes data = {0x84, 0x8F, 0xA1, 0xCB, 0x05};
    std::copy(data.begin(), data.end(), expected.begin() + 31);
    EXPECT_EQ(written_file(GIF, ten_by_two(), 1), expected);
}

TEST(GifWriter, AOneRowPictureIsFinishedInItsOnlyCall) {
    const FedPicture p = given_lines(1, 1, 1, {{0x80, 0x3C}});
    OutputFile file;
    gif::State writer;
    ASSERT_EQ(gif::write_header(writer, p.info, 0, file.out()), 0);
    ASSERT_EQ(gif::write_image_data(writer, p.info, 0, p.lines[0].data(), First, 1, 0, file.out()), 0);
    EXPECT_EQ(std::ftell(file.out()), 34);  // code size, one sub-block and the terminator are out
    ASSERT_EQ(gif::write_trailer(writer, p.info, 0, file.out()), 0);
    ASSERT_EQ(file.close(), 0);
    const Bytes bytes = file.bytes();
    ASSERT_EQ(bytes.size(), 35u);
    EXPECT_EQ(Bytes(bytes.begin() + 6, bytes.begin() + 10), (Bytes{1, 0, 1, 0}));
    EXPECT_EQ(Bytes(bytes.begin() + 29, bytes.end()), (Bytes{0x02, 0x02, 0x4C, 0x01, 0x00, 0x3B}));
}

TEST(GifWriter, WhiteMacPaintPageFillsThreeSubBlocksAndPartOfAFourth) {
    const Bytes file = written_file(GIF, given_lines(576, 0, 0, std::vector<Bytes>(720, Bytes(72, 0x00))), 0);
    EXPECT_EQ(file.size(), 1054u);
    const GifImageData data = gif_image_data(file);
    ASSERT_TRUE(data.ok) << data.error;
    EXPECT_EQ(data.min_code_size, 2u);
    EXPECT_EQ(data.sub_block_sizes, (std::vector<unsigned>{255, 255, 255, 253}));
    EXPECT_EQ(data.stream.size(), 1018u);
    EXPECT_EQ(data.end, file.size() - 1);
    EXPECT_EQ(file.back(), 0x3B);
    const LzwDecoded back = decode_lzw(data.stream, 2);
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(back.pixels, Bytes(576 * 720, 1));  // all white
}

// A white 64 x 1981 picture codes to exactly 510 bytes: two full sub-blocks
// and no partial one before the terminator.
TEST(GifWriter, ACodeStreamOfWholeSubBlocksEndsWithTheTerminator) {
    const Bytes file = written_file(GIF, given_lines(64, 1, 1, std::vector<Bytes>(1981, Bytes(8, 0xFF))), 0);
    ASSERT_EQ(file.size(), 29u + 1 + 2 * 256 + 1 + 1);
    const GifImageData data = gif_image_data(file);
    ASSERT_TRUE(data.ok) << data.error;
    EXPECT_EQ(data.sub_block_sizes, (std::vector<unsigned>{255, 255}));
    EXPECT_EQ(file[file.size() - 2], 0x00);
}

// Junk in the padding bits and the pad byte changes nothing.
TEST(GifWriter, PaddingBitsAreNeverCoded) {
    for (int width : {9, 13, 17, 23}) {
        const FedPicture junk = lay_out(make_test_picture(width, 7), Layout::ArtPlain);
        FedPicture clean = junk;
        for (std::size_t y = 0; y < clean.lines.size(); ++y) {
            clean.lines[y] = pack_row(junk.shown, static_cast<int>(y), false, 1);
            if (clean.lines[y].size() % 2) clean.lines[y].push_back(0xFF);
        }
        ASSERT_NE(junk.lines, clean.lines);
        for (int reverse : {0, 1})
            EXPECT_EQ(written_file(GIF, junk, reverse), written_file(GIF, clean, reverse)) << "width " << width;
    }
}

// Several lines in one call lie one stride apart: ceil(width / 8) bytes,
// one more for even-padded lines of an odd byte count.
TEST(GifWriter, LinesHandedOverTogetherGiveTheSameFile) {
    for (Layout layout : {Layout::ArtPlain, Layout::ArtPacked}) {
        const FedPicture p = lay_out(make_noise(layout == Layout::ArtPlain ? 17 : 104, 11, 5), layout);
        const std::vector<Call> calls = {{First, 1}, {Middle, 9}, {Last, 1}};
        EXPECT_EQ(written_file(GIF, p, 0, 0, calls), written_file(GIF, p, 0)) << layout_name(layout);
    }
}

// A picture abandoned halfway leaves nothing that the next one through the
// same context sees.
TEST(GifWriter, EachPictureStartsAfreshAtItsFirstRow) {
    const FedPicture noise = lay_out(make_noise(300, 50, 3), Layout::ArtPlain);
    WriterContext context;
    {
        OutputFile abandoned;
        ASSERT_EQ(gif::write_header(context.gif, noise.info, 0, abandoned.out()), 0);
        const std::vector<Call> calls = one_call_per_line(50);
        for (std::size_t y = 0; y < 20; ++y)
            ASSERT_EQ(gif::write_image_data(context.gif, noise.info, 0, noise.lines[y].data(), calls[y].position,
                                            1, 0, abandoned.out()),
                      0);
    }
    OutputFile next;
    ASSERT_EQ(drive_writer(GIF, context, ten_by_two(), 0, 0, next.out()), 0);
    ASSERT_EQ(next.close(), 0);
    EXPECT_EQ(next.bytes(), ten_by_two_file);
}

// An unbuffered stream on the full device fails at the first byte of each part.
TEST(GifWriter, EachOperationReportsAFailedWrite) {
    const FedPicture p = ten_by_two();
    struct Case {
        const char* name;
        Status (*call)(gif::State&, const FedPicture&, std::FILE*);
    };
    const Case cases[] = {
        {"header",
         [](gif::State& w, const FedPicture& p, std::FILE* out) { return gif::write_header(w, p.info, 0, out); }},
        {"first row",
         [](gif::State& w, const FedPicture& p, std::FILE* out) {
             return gif::write_image_data(w, p.info, 0, p.lines[0].data(), First, 1, 0, out);
         }},
        {"trailer",
         [](gif::State& w, const FedPicture& p, std::FILE* out) { return gif::write_trailer(w, p.info, 0, out); }},
    };
    for (const Case& c : cases) {
        std::FILE* full = open_full_device(false);
        SKIP_WITHOUT(full, "full device");
        gif::State writer;
        EXPECT_EQ(c.call(writer, p, full), ENOSPC) << c.name;
        close_full_device(full);
    }
}

// With the driver's 8192-byte buffer the output fails once a sub-block no
// longer fits: the row whose coded bytes cross that line reports ENOSPC,
// every row before it succeeds.
TEST(GifWriter, AFailedSubBlockIsReportedForItsRow) {
    const FedPicture p = lay_out(make_noise(576, 720, 9), Layout::Mac);
    const std::vector<Call> calls = one_call_per_line(720);
    // Where the bytes stand after each row, on a file that takes them all.
    std::vector<long> written;
    {
        OutputFile ok;
        gif::State writer;
        ASSERT_EQ(gif::write_header(writer, p.info, 0, ok.out()), 0);
        for (std::size_t y = 0; y < p.lines.size(); ++y) {
            ASSERT_EQ(gif::write_image_data(writer, p.info, 0, p.lines[y].data(), calls[y].position, 1, 0, ok.out()),
                      0);
            written.push_back(std::ftell(ok.out()));
        }
    }
    std::size_t failing_row = 0;
    while (written[failing_row] <= 8192) ++failing_row;

    std::FILE* full = open_full_device(true);
    SKIP_WITHOUT(full, "full device");
    gif::State writer;
    ASSERT_EQ(gif::write_header(writer, p.info, 0, full), 0);
    for (std::size_t y = 0; y < failing_row; ++y)
        ASSERT_EQ(gif::write_image_data(writer, p.info, 0, p.lines[y].data(), calls[y].position, 1, 0, full), 0)
            << "row " << y;
    EXPECT_EQ(gif::write_image_data(writer, p.info, 0, p.lines[failing_row].data(), Middle, 1, 0, full), ENOSPC);
    // A caller that went on would keep hearing of it, and the sub-block
    // buffer is never overrun.
    for (std::size_t y = failing_row + 1; y < p.lines.size(); ++y)
        ASSERT_EQ(gif::write_image_data(writer, p.info, 0, p.lines[y].data(), calls[y].position, 1, 0, full), ENOSPC)
            << "row " << y;
    close_full_device(full);
}

}  // namespace
