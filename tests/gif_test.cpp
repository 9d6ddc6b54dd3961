// The GIF writer: the known files byte for byte, the sub-block framing,
// padding and polarity rules, failures of the output, and real decoders
// (netpbm giftopnm, GraphicsMagick) reading back exactly the right pixels.
#include <cerrno>
#include <cstdio>

#include "support/lzw_reader.h"
#include "support/support.h"
#include "writers/gif.h"

namespace {

enum class Layout {
    ArtPlain,   // is_art 1, even_padded 1: a set bit white, junk padding bits and pad byte
    ArtPacked,  // is_art 1, even_padded 0: width a multiple of 8
    Mac,        // is_art 0, even_padded 0: a set bit black, 576 x 720
};

const char* layout_name(Layout layout) {
    switch (layout) {
        case Layout::ArtPlain: return "ArtPlain";
        case Layout::ArtPacked: return "ArtPacked";
        case Layout::Mac: return "Mac";
    }
    return "?";
}

// Scan lines as the driver hands them over, each as long as its buffer.
struct Scanlines {
    ImageInfo info;
    std::vector<Bytes> rows;
    Bitmap picture;  // what they show, 1 = black
};

Scanlines scanlines(const Bitmap& b, Layout layout) {
    Scanlines s;
    s.picture = b;
    s.info.width = static_cast<std::uint16_t>(b.width);
    s.info.height = static_cast<std::uint16_t>(b.height);
    s.info.x_density = s.info.y_density = 72;
    s.info.is_art = layout == Layout::Mac ? 0 : 1;
    s.info.even_padded = layout == Layout::ArtPlain ? 1 : 0;
    for (int y = 0; y < b.height; ++y) {
        const bool set_is_black = layout == Layout::Mac;
        Bytes row = pack_row(b, y, set_is_black, y % 2);  // junk beyond the width
        if (layout == Layout::ArtPlain && row.size() % 2) {
            row.push_back(static_cast<std::uint8_t>(0xA5 ^ y));
        }
        s.rows.push_back(row);
    }
    return s;
}

Scanlines raw_lines(std::uint16_t width, std::vector<Bytes> rows, std::uint8_t is_art,
                    std::uint8_t even_padded) {
    Scanlines s;
    s.info.width = width;
    s.info.height = static_cast<std::uint16_t>(rows.size());
    s.info.x_density = s.info.y_density = 72;
    s.info.is_art = is_art;
    s.info.even_padded = even_padded;
    s.rows = std::move(rows);
    return s;
}

RowPosition position_of(std::size_t y, std::size_t height) {
    if (y == 0) return First;
    return y + 1 == height ? Last : Middle;
}

// Header, one call per line, trailer. Returns the first nonzero status.
Status write_gif(const Scanlines& s, int reverse, std::FILE* out) {
    if (Status st = gif::write_header(s.info, 0, out)) return st;
    for (std::size_t y = 0; y < s.rows.size(); ++y) {
        if (Status st = gif::write_image_data(s.info, reverse, s.rows[y].data(),
                                              position_of(y, s.rows.size()), 1, 0, out)) {
            return st;
        }
    }
    return gif::write_trailer(s.info, 0, out);
}

std::FILE* open_output(const std::string& path) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out) std::setvbuf(out, nullptr, _IOFBF, 8192);
    return out;
}

// The whole file, written through a stream as the driver opens it.
Bytes gif_file(const Scanlines& s, int reverse) {
    TempDir dir;
    const std::string path = dir / "out.gif";
    std::FILE* out = open_output(path);
    EXPECT_NE(out, nullptr);
    if (!out) return {};
    EXPECT_EQ(write_gif(s, reverse, out), 0);
    EXPECT_EQ(std::fclose(out), 0);
    return read_file(path);
}

const Bytes ten_by_two_file = {0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0x0A, 0x00, 0x02, 0x00,
                               0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x2C,
                               0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x02, 0x00, 0x00, 0x02,
                               0x05, 0x8C, 0x8F, 0xA0, 0xCB, 0x05, 0x00, 0x3B};

Scanlines ten_by_two() { return raw_lines(10, {{0xFF, 0xC0}, {0x00, 0x00}}, 1, 1); }

TEST(GifWriter, TenByTwoArtPictureGivesTheKnownFile) {
    EXPECT_EQ(gif_file(ten_by_two(), 0), ten_by_two_file);
}

TEST(GifWriter, ReverseVideoSwapsTheTwoIndices) {
    Bytes expected = ten_by_two_file;
    const Bytes data = {0x84, 0x8F, 0xA1, 0xCB, 0x05};
    std::copy(data.begin(), data.end(), expected.begin() + 31);
    EXPECT_EQ(gif_file(ten_by_two(), 1), expected);
}

TEST(GifWriter, AOneRowPictureIsFinishedInItsOnlyCall) {
    const Scanlines s = raw_lines(1, {{0x80, 0x3C}}, 1, 1);
    TempDir dir;
    std::FILE* out = open_output(dir / "one.gif");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(gif::write_header(s.info, 0, out), 0);
    ASSERT_EQ(gif::write_image_data(s.info, 0, s.rows[0].data(), First, 1, 0, out), 0);
    EXPECT_EQ(std::ftell(out), 34);  // code size, one sub-block and the terminator are out
    ASSERT_EQ(gif::write_trailer(s.info, 0, out), 0);
    ASSERT_EQ(std::fclose(out), 0);
    const Bytes file = read_file(dir / "one.gif");
    ASSERT_EQ(file.size(), 35u);
    EXPECT_EQ(Bytes(file.begin() + 6, file.begin() + 10), (Bytes{1, 0, 1, 0}));
    EXPECT_EQ(Bytes(file.begin() + 29, file.end()), (Bytes{0x02, 0x02, 0x4C, 0x01, 0x00, 0x3B}));
}

TEST(GifWriter, WhiteMacPaintPageFillsThreeSubBlocksAndPartOfAFourth) {
    const Scanlines s = raw_lines(576, std::vector<Bytes>(720, Bytes(72, 0x00)), 0, 0);
    const Bytes file = gif_file(s, 0);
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
    const Scanlines s = raw_lines(64, std::vector<Bytes>(1981, Bytes(8, 0xFF)), 1, 1);
    const Bytes file = gif_file(s, 0);
    ASSERT_EQ(file.size(), 29u + 1 + 2 * 256 + 1 + 1);
    const GifImageData data = gif_image_data(file);
    ASSERT_TRUE(data.ok) << data.error;
    EXPECT_EQ(data.sub_block_sizes, (std::vector<unsigned>{255, 255}));
    EXPECT_EQ(file[file.size() - 2], 0x00);
}

// Junk in the padding bits and the pad byte changes nothing, and the
// driver's lines are left as they were.
TEST(GifWriter, PaddingBitsAreNeverCoded) {
    for (int width : {9, 13, 17, 23}) {
        const Bitmap b = make_test_picture(width, 7);
        Scanlines junk = scanlines(b, Layout::ArtPlain);
        Scanlines clean = junk;
        for (std::size_t y = 0; y < clean.rows.size(); ++y) clean.rows[y] = pack_row(b, static_cast<int>(y), false, 1);
        for (auto& row : clean.rows) {
            if (row.size() % 2) row.push_back(0xFF);
        }
        const Scanlines before = junk;
        for (int reverse : {0, 1}) {
            EXPECT_EQ(gif_file(junk, reverse), gif_file(clean, reverse)) << "width " << width;
        }
        EXPECT_EQ(junk.rows, before.rows) << "the writer changed the driver's lines";
    }
}

// Several lines in one call lie one stride apart: ceil(width / 8) bytes,
// one more for even-padded lines of an odd byte count.
TEST(GifWriter, LinesHandedOverTogetherGiveTheSameFile) {
    for (Layout layout : {Layout::ArtPlain, Layout::ArtPacked}) {
        const Scanlines s = scanlines(make_noise(layout == Layout::ArtPlain ? 17 : 104, 11, 5), layout);
        Bytes middle;
        for (std::size_t y = 1; y + 1 < s.rows.size(); ++y) {
            middle.insert(middle.end(), s.rows[y].begin(), s.rows[y].end());
        }
        TempDir dir;
        std::FILE* out = open_output(dir / "lines.gif");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(gif::write_header(s.info, 0, out), 0);
        ASSERT_EQ(gif::write_image_data(s.info, 0, s.rows.front().data(), First, 1, 0, out), 0);
        ASSERT_EQ(gif::write_image_data(s.info, 0, middle.data(), Middle,
                                        static_cast<std::uint16_t>(s.rows.size() - 2), 0, out),
                  0);
        ASSERT_EQ(gif::write_image_data(s.info, 0, s.rows.back().data(), Last, 1, 0, out), 0);
        ASSERT_EQ(gif::write_trailer(s.info, 0, out), 0);
        ASSERT_EQ(std::fclose(out), 0);
        EXPECT_EQ(read_file(dir / "lines.gif"), gif_file(s, 0)) << layout_name(layout);
    }
}

// A picture abandoned halfway leaves nothing that the next one sees.
TEST(GifWriter, EachPictureStartsAfreshAtItsFirstRow) {
    const Scanlines noise = scanlines(make_noise(300, 50, 3), Layout::ArtPlain);
    TempDir dir;
    std::FILE* out = open_output(dir / "abandoned.gif");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(gif::write_header(noise.info, 0, out), 0);
    for (std::size_t y = 0; y < 20; ++y) {
        ASSERT_EQ(gif::write_image_data(noise.info, 0, noise.rows[y].data(), position_of(y, 50), 1,
                                        0, out),
                  0);
    }
    std::fclose(out);
    EXPECT_EQ(gif_file(ten_by_two(), 0), ten_by_two_file);
}

// An unbuffered stream on /dev/full fails at the first byte of each part.
TEST(GifWriter, EachOperationReportsAFailedWrite) {
    const Scanlines s = ten_by_two();
    struct Case {
        const char* name;
        Status (*call)(const Scanlines&, std::FILE*);
    };
    const Case cases[] = {
        {"header", [](const Scanlines& s, std::FILE* out) { return gif::write_header(s.info, 0, out); }},
        {"first row",
         [](const Scanlines& s, std::FILE* out) {
             return gif::write_image_data(s.info, 0, s.rows[0].data(), First, 1, 0, out);
         }},
        {"trailer", [](const Scanlines& s, std::FILE* out) { return gif::write_trailer(s.info, 0, out); }},
    };
    for (const Case& c : cases) {
        std::FILE* full = std::fopen("/dev/full", "wb");
        ASSERT_NE(full, nullptr);
        std::setvbuf(full, nullptr, _IONBF, 0);
        EXPECT_EQ(c.call(s, full), ENOSPC) << c.name;
        std::fclose(full);
    }
}

// With the driver's 8192-byte buffer the output fails once a sub-block no
// longer fits: the row whose coded bytes cross that line reports ENOSPC,
// every row before it succeeds.
TEST(GifWriter, AFailedSubBlockIsReportedForItsRow) {
    const Scanlines s = scanlines(make_noise(576, 720, 9), Layout::Mac);
    // Where the bytes stand after each row, on a file that takes them all.
    std::vector<long> written;
    {
        TempDir dir;
        std::FILE* out = open_output(dir / "ok.gif");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(gif::write_header(s.info, 0, out), 0);
        for (std::size_t y = 0; y < s.rows.size(); ++y) {
            ASSERT_EQ(gif::write_image_data(s.info, 0, s.rows[y].data(), position_of(y, 720), 1, 0,
                                            out),
                      0);
            written.push_back(std::ftell(out));
        }
        std::fclose(out);
    }
    std::size_t failing_row = 0;
    while (written[failing_row] <= 8192) ++failing_row;

    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    static char buffer[8192];  // glibc would pick its own size for a null buffer
    std::setvbuf(full, buffer, _IOFBF, sizeof buffer);
    ASSERT_EQ(gif::write_header(s.info, 0, full), 0);
    for (std::size_t y = 0; y < failing_row; ++y) {
        ASSERT_EQ(gif::write_image_data(s.info, 0, s.rows[y].data(), position_of(y, 720), 1, 0, full),
                  0)
            << "row " << y;
    }
    EXPECT_EQ(gif::write_image_data(s.info, 0, s.rows[failing_row].data(), Middle, 1, 0, full),
              ENOSPC);
    // A caller that went on would keep hearing of it, and the sub-block
    // buffer is never overrun.
    for (std::size_t y = failing_row + 1; y < s.rows.size(); ++y) {
        ASSERT_EQ(gif::write_image_data(s.info, 0, s.rows[y].data(), position_of(y, 720), 1, 0, full),
                  ENOSPC)
            << "row " << y;
    }
    std::fclose(full);
}

struct DecodeCase {
    Layout layout;
    Bitmap picture;
    int reverse;
};

std::vector<DecodeCase> decode_cases() {
    std::vector<DecodeCase> cases;
    auto both = [&](Layout layout, const Bitmap& b) {
        cases.push_back({layout, b, 0});
        cases.push_back({layout, b, 1});
    };
    both(Layout::ArtPlain, make_test_picture(13, 9));
    both(Layout::ArtPlain, make_test_picture(17, 11));
    both(Layout::ArtPlain, make_noise(2041, 300, 21));
    both(Layout::ArtPacked, make_test_picture(104, 37));
    both(Layout::ArtPacked, make_noise(1000, 90, 4));
    both(Layout::Mac, make_test_picture(576, 720));
    both(Layout::Mac, make_noise(576, 720, 8));
    return cases;
}

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << layout_name(c.layout) << " " << c.picture.width << "x" << c.picture.height
        << (c.reverse ? " reverse" : "");
}

std::string decode_case_name(const ::testing::TestParamInfo<DecodeCase>& info) {
    const DecodeCase& c = info.param;
    return std::string(layout_name(c.layout)) + "_" + std::to_string(c.picture.width) + "x" +
           std::to_string(c.picture.height) + "_" + std::to_string(info.index) +
           (c.reverse ? "_Reverse" : "_Normal");
}

class GifDecoders : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(GifDecoders, ReadBackExactlyThePicture) {
    REQUIRE_TOOL("giftopnm");
    REQUIRE_TOOL("gm");
    const DecodeCase& c = GetParam();
    const Scanlines s = scanlines(c.picture, c.layout);
    TempDir dir;
    const std::string path = dir / "picture.gif";
    ASSERT_TRUE(write_file(path, gif_file(s, c.reverse)));
    const Bitmap expected = c.reverse ? inverted(s.picture) : s.picture;
    for (const char* command : {"giftopnm {}", "gm convert GIF:{} pbm:-"}) {
        Bitmap decoded;
        std::string diagnostics;
        ASSERT_TRUE(decode_with(command, path, decoded, &diagnostics)) << command << ": " << diagnostics;
        EXPECT_TRUE(decoded == expected) << command << ": " << describe_difference(expected, decoded);
    }
}

INSTANTIATE_TEST_SUITE_P(Gif, GifDecoders, ::testing::ValuesIn(decode_cases()), decode_case_name);

}  // namespace
