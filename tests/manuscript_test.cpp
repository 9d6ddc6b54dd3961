// The Manuscript writer: the exact example files, run coding, the form chosen
// by the option number alone, failure statuses, and an independent reader
// showing exact pixels for every input layout in both forms.
#include <cerrno>
#include <cstdio>

#include "support/limited_stream.h"
#include "support/manuscript_reader.h"
#include "support/support.h"
#include "support/writer_feed.h"
#include "writers/manuscript.h"

namespace {

// Pictures are fed as scan lines through the writer's header, image data and trailer operations,
// and the bytes that reach the file are checked. A file is a form letter, then x density, y
// density, height and bytes per line as little-endian 16-bit values, 9 bytes in total, then the
// lines. The B form stores plain bytes with a set bit black. The R form stores run bytes: the top
// bit means black, the low seven bits give the length, with 0 for 128, and runs start afresh on
// each line. Other tests make the stream fail or decode the output through an independent reader.
const WriterOps MANUSCRIPT{manuscript::write_header, manuscript::write_image_data,
                           manuscript::write_trailer};

// Taking ints lets a caller pass a value computed at run time, such as a form letter chosen by
// option, which a braced list of bytes would reject as narrowing.
Bytes bytes_of(std::initializer_list<int> values) {
    Bytes b;
    for (int v : values) b.push_back(static_cast<std::uint8_t>(v));
    return b;
}

Bytes repeated(size_t count, std::uint8_t value) { return Bytes(count, value); }

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes manuscript_file(const FedPicture& fed, int reverse, std::int16_t option,
                      const WriterOps& ops = MANUSCRIPT) {
    TempDir dir;
    EXPECT_EQ(write_picture_file(ops, fed, reverse, option, dir / "out.bit"), 0);
    return read_file(dir / "out.bit");
}

// A picture given directly as its scan lines.
FedPicture raw_lines(int width, std::uint8_t is_art, std::uint8_t even_padded,
                     std::vector<Bytes> lines) {
    FedPicture fed;
    fed.info.width = static_cast<std::uint16_t>(width);
    // The height is the number of lines, so it has to be taken before the lines are moved away
    // below.
    fed.info.height = static_cast<std::uint16_t>(lines.size());
    fed.info.x_density = 72;
    fed.info.y_density = 72;
    fed.info.is_art = is_art;
    fed.info.even_padded = even_padded;
    fed.lines = std::move(lines);
    return fed;
}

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
    // A set bit is white in the input but black in the file, so FF F0 flips to 00 0F and 0F F0 to
    // F0 0F. The padding bits must then come out white, which leaves 00 00 and F0 00.
    EXPECT_EQ(manuscript_file(fed, 0, 0),
              bytes_of({0x42, 0x48, 0x00, 0x48, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00, 0xF0,
                        0x00}));
    // The same lines as runs: 16 white pixels are 10, then 4 black are 84 and 12 white are 0C. The
    // padding is counted in the white runs.
    const Bytes runs = bytes_of({0x52, 0x48, 0x00, 0x48, 0x00, 0x02, 0x00, 0x02, 0x00, 0x10,
                                 0x84, 0x0C});
    // Here -1 catches a test for positive values, and 2 and -32768 catch one that looks at the
    // lowest bit only.
    for (std::int16_t option : {1, -1, 2, 32767, -32768})
        EXPECT_EQ(manuscript_file(fed, 0, option), runs) << "option " << option;
}

TEST(ManuscriptFiles, MacPageSolidLines) {
    struct Case {
        bool black;
        int reverse;
        std::int16_t option;
        // In the R form a solid line is 576 = 4 * 128 + 64 pixels: four bytes with length bits 0,
        // then 40 for white or C0 for black. The same bytes are expected for each of the 720
        // lines, so a run may not carry over into the next line.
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
    for (const Case& c : cases) {
        FedPicture fed = feed_lines(make_solid(576, 720, c.black), Layout::Mac);
        EXPECT_EQ(manuscript_file(fed, c.reverse, c.option), c.header + times(720, c.line))
            << "black " << c.black << " reverse " << c.reverse << " option " << c.option;
    }
}

TEST(ManuscriptRuns, ExactRunBytes) {
    struct Case {
        const char* what;
        int width;
        Bytes line;   // as a MAC-like reader gives it: a set bit is black
        // 128 pixels are one byte with length bits 0, 136 are 128 plus 8, and 127 black pixels are
        // 80 + 7F = FF. The padding of a 13-pixel line counts as 3 white pixels: it lengthens a
        // white run to 16 (10), but follows a black run of 13 (8D) as a separate 03.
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
        ASSERT_EQ(file.size(), 9u + 2u * 24u);
        for (size_t i = 0; i < 48; ++i) {
            // Bit 7 is the leftmost pixel: for 55 the first pixel is 0, giving 01, and the second
            // is 1, giving 81. Lines of 24 pixels are whole bytes, so one index can run through
            // both.
            int pixel = (pattern >> (7 - i % 8)) & 1;
            EXPECT_EQ(file[9 + i], pixel ? 0x81 : 0x01) << i;
        }
    }
}

TEST(ManuscriptForm, ExtensionRowsWriteIdenticalFiles) {
    FedPicture fed = feed_lines(make_test_picture(45, 11), Layout::ArtPlain);
    for (std::int16_t option : {0, 1, -1}) {
        Bytes first;
        for (int row : {3, 4, 5}) {
            const OutputFormat& format = output_formats[row];
            ASSERT_NE(format.write_header, nullptr) << format.extension;
            WriterOps ops{format.write_header, format.write_image_data, format.write_trailer};
            Bytes file = manuscript_file(fed, 0, option, ops);
            if (row == 3) first = file;
            EXPECT_EQ(file, first) << format.extension << " option " << option;
        }
        EXPECT_EQ(first[0], option ? 'R' : 'B');
    }
}

TEST(ManuscriptForm, SeveralLinesInOneCallMatchOneCallEach) {
    for (Layout layout : {Layout::ArtPlain, Layout::ArtPacked, Layout::Mac}) {
        for (int width : {9, 17, 24, 100}) {
            for (std::int16_t option : {0, 1}) {
                FedPicture fed = feed_lines(make_noise(width, 4, width * 7), layout);
                Bytes separate = manuscript_file(fed, 1, option);
                // Lines in one block lie a full stride apart. Widths 17, 24 and 100 take 3, 3 and
                // 13 bytes, so even-padded lines have a pad byte in between that must be stepped
                // over and kept out of the file.
                Bytes all = joined_lines(fed);
                TempDir dir;
                std::FILE* out = std::fopen((dir / "o.rle").c_str(), "wb");
                ASSERT_NE(out, nullptr);
                EXPECT_EQ(manuscript::write_header(fed.info, option, out), 0);
                // A call for zero lines must write nothing, even as First. The next call passes
                // First again with all 4 lines, and the file must still match the separately
                // written one.
                EXPECT_EQ(manuscript::write_image_data(fed.info, 1, all.data(), First, 0, option, out), 0);
                EXPECT_EQ(manuscript::write_image_data(fed.info, 1, all.data(), First, 4, option, out), 0);
                EXPECT_EQ(manuscript::write_trailer(fed.info, option, out), 0);
                std::fclose(out);
                EXPECT_EQ(read_file(dir / "o.rle"), separate)
                    << layout_name(layout) << " width " << width << " option " << option;
                // Polarity and padding differ between input and file, so the writer has to make
                // those changes in memory of its own.
                EXPECT_EQ(all, joined_lines(fed)) << "the caller's lines were changed";
            }
        }
    }
}

TEST(ManuscriptForm, ZeroLinesIsTheHeaderAlone) {
    FedPicture fed = feed_lines(Bitmap(100, 0), Layout::ArtPacked, 300, 150);
    EXPECT_EQ(manuscript_file(fed, 0, 0),
              bytes_of({0x42, 0x2C, 0x01, 0x96, 0x00, 0x00, 0x00, 0x0D, 0x00}));
}

TEST(ManuscriptFailure, WidthsWithoutBytesFailWithNoMemory) {
    // N is 0 for a width of 0 and, W + 7 overflowing 16 bits, above 65528.
    for (int width : {0, 65529, 65535}) {
        for (std::int16_t option : {0, 1}) {
            TempDir dir;
            std::FILE* out = std::fopen((dir / "o.bit").c_str(), "wb");
            ASSERT_NE(out, nullptr);
            ImageInfo info;
            info.width = static_cast<std::uint16_t>(width);
            info.height = 3;
            info.x_density = info.y_density = 72;
            std::uint8_t line[2] = {0x12, 0x34};
            // The header succeeds and records 0 bytes per line. The failure comes only with the
            // first line, and none of its bytes may reach the file.
            EXPECT_EQ(manuscript::write_header(info, option, out), 0);
            EXPECT_EQ(manuscript::write_image_data(info, 0, line, First, 1, option, out),
                      ERR_NO_MEMORY)
                << width;
            std::fclose(out);
            Bytes file = read_file(dir / "o.bit");
            EXPECT_EQ(file, bytes_of({option ? 0x52 : 0x42, 0x48, 0x00, 0x48, 0x00, 0x03, 0x00,
                                      0x00, 0x00}))
                << width;
        }
    }
}

TEST(ManuscriptFailure, FailedWritesGiveErrnoOr8102) {
    FedPicture fed = feed_lines(make_noise(300, 6, 4), Layout::Mac);
    for (std::int16_t option : {0, 1}) {
        // The header alone, then a failure after the first line.
        Bytes one_line = manuscript_file(raw_lines(300, 0, 0, {fed.lines[0]}), 0, option);
        size_t first_line = one_line.size() - 9;
        for (int fail_errno : {0, ENOSPC}) {
            // When the stream fails without setting errno, the writer has no system code to pass
            // on and returns its own; otherwise errno itself is the status.
            const Status expected = fail_errno ? ENOSPC : ERR_WRITE_FAILED;
            LimitedSink header_sink;
            // This is one byte short of the header. That nothing at all is accepted shows the
            // header going out as one write, not field by field.
            header_sink.limit = 8;
            header_sink.fail_errno = fail_errno;
            std::FILE* out = open_limited_stream(header_sink);
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(manuscript::write_header(fed.info, option, out), expected);
            EXPECT_TRUE(header_sink.accepted.empty());
            std::fclose(out);

            LimitedSink sink;
            // Room for the header, the first line and one byte more. In the B form a line is 38
            // bytes, so the limit is 48 and 47 are kept: the second line is a single write that
            // doesn't fit.
            sink.limit = 9 + first_line + 1;
            sink.fail_errno = fail_errno;
            out = open_limited_stream(sink);
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(drive_writer(MANUSCRIPT, fed, 0, option, out), expected) << option;
            // Run bytes go out one by one, so the R form keeps one more byte than the B form.
            size_t kept = 9 + first_line + (option ? 1 : 0);
            ASSERT_EQ(sink.accepted.size(), kept) << option;
            EXPECT_EQ(Bytes(sink.accepted.begin() + 9, sink.accepted.begin() + 9 + first_line),
                      Bytes(one_line.begin() + 9, one_line.end()));
            std::fclose(out);
        }
    }
}

TEST(ManuscriptFailure, DiskFullGivesEnospc) {
    FedPicture fed = feed_lines(make_test_picture(576, 720), Layout::Mac);
    for (std::int16_t option : {0, 1}) {
        std::FILE* unbuffered = std::fopen("/dev/full", "wb");
        ASSERT_NE(unbuffered, nullptr);
        std::setvbuf(unbuffered, nullptr, _IONBF, 0);
        EXPECT_EQ(manuscript::write_header(fed.info, option, unbuffered), ENOSPC);
        std::fclose(unbuffered);

        std::FILE* buffered = std::fopen("/dev/full", "wb");
        ASSERT_NE(buffered, nullptr);
        std::setvbuf(buffered, nullptr, _IOFBF, 8192);
        // With a buffer the header can seem to succeed, and the error appears only once the buffer
        // is flushed. The B form comes to 9 + 720 * 72 = 51849 bytes, so that happens while lines
        // are still being written.
        EXPECT_EQ(drive_writer(MANUSCRIPT, fed, 0, option, buffered), ENOSPC) << option;
        std::fclose(buffered);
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
    EXPECT_EQ(image.bytes_per_line, 2);
    ASSERT_EQ(image.pixels.width, 16);
    ASSERT_EQ(image.pixels.height, 2);
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(image.pixels.at(x, 0), 0) << x;
        EXPECT_EQ(image.pixels.at(x, 1), x < 4 ? 1 : 0) << x;
    }
    // 11 is a white run of 17 in a line of only 16 pixels. The reader must refuse it, not let it
    // spill into another line.
    EXPECT_FALSE(read_manuscript(bytes_of({0x52, 0x48, 0x00, 0x48, 0x00, 0x01, 0x00, 0x02, 0x00,
                                           0x11}),
                                 image))
        << "a run across the line end";
    EXPECT_FALSE(read_manuscript(bytes_of({0x42, 0x48, 0x00, 0x48, 0x00, 0x01, 0x00, 0x02, 0x00,
                                           0x00}),
                                 image))
        << "a short line";
}

// Every input layout, both polarities, both forms, narrow to wide: the reader
// must show the picture exactly, with the padding bits white before reverse video.
TEST(ManuscriptDecoded, ReaderShowsExactPixels) {
    const int widths[] = {1, 7, 8, 9, 17, 100, 2041, 2048, 2049, 4100};
    for (Layout layout : {Layout::ArtPlain, Layout::ArtPacked, Layout::Mac}) {
        for (int width : widths) {
            for (int reverse : {0, 1}) {
                for (std::int16_t option : {0, 1, -3}) {
                    Bitmap picture = width < 64 ? make_noise(width, 9, width + 11 * reverse)
                                                : make_test_picture(width, 9);
                    FedPicture fed = feed_lines(picture, layout, 150, 300);
                    ManuscriptImage image;
                    std::string why;
                    ASSERT_TRUE(read_manuscript(manuscript_file(fed, reverse, option), image, &why))
                        << why;
                    const std::string where = std::string(layout_name(layout)) + " width " +
                                              std::to_string(width) + " reverse " +
                                              std::to_string(reverse) + " option " +
                                              std::to_string(option);
                    EXPECT_EQ(image.form, option ? 'R' : 'B') << where;
                    EXPECT_EQ(image.x_density, 150) << where;
                    EXPECT_EQ(image.y_density, 300) << where;
                    EXPECT_EQ(image.height, 9) << where;
                    EXPECT_EQ(image.bytes_per_line, (fed.info.width + 7) / 8) << where;
                    Bitmap shown = resized(image.pixels, fed.info.width, 9);
                    Bitmap expected = reverse ? inverted(fed.picture) : fed.picture;
                    EXPECT_EQ(shown, expected) << where << ": " << describe_difference(expected, shown);
                    // Checks the columns cut off above; for a 9-pixel line they are 9 to 15. They
                    // are made white before the inversion, so with reverse video they must read 1,
                    // which is black. Widths that are multiples of 8 have none.
                    for (int y = 0; y < 9; ++y)
                        for (int x = fed.info.width; x < image.pixels.width; ++x)
                            ASSERT_EQ(image.pixels.at(x, y), reverse) << where << " padding " << x;
                }
            }
        }
    }
}

TEST(ManuscriptDecoded, ReaderShowsMacPage) {
    Bitmap page = make_test_picture(576, 720);
    for (int reverse : {0, 1}) {
        for (std::int16_t option : {0, 1}) {
            ManuscriptImage image;
            std::string why;
            ASSERT_TRUE(read_manuscript(manuscript_file(feed_lines(page, Layout::Mac), reverse, option),
                                        image, &why))
                << why;
            Bitmap expected = reverse ? inverted(page) : page;
            // 576 pixels fill 72 bytes exactly, so there is no padding to cut off and the reader's
            // bitmap is compared whole, its height included.
            EXPECT_EQ(image.pixels, expected) << describe_difference(expected, image.pixels);
        }
    }
}
