// Every input kind through the real program into every output format, with
// and without reverse video, decoded by the programs people use: the
// converted file must hold exactly the input's pixels.
#include "support/manuscript_reader.h"
#include "support/support.h"

namespace {

// Each parameterized test fills a fresh directory with generated pictures, converts them all in
// one run of the program for one output format and polarity, and decodes every result. The format
// table supplies the switch, the extension to look for and the shell commands that turn a file
// back into pixels; a format without commands goes through the Manuscript reader. What comes back
// is compared with the source bitmap, inverted for reverse video. A separate test checks what
// tiffinfo reports for both TIFF switches.
struct Input {
    std::string file;    // name in the run's directory
    Bitmap expected;     // what the output must show without reverse video
};

// Pictures of every kind: ART at awkward widths, and full pages.
std::vector<Input> write_inputs(const TempDir& d) {
    std::vector<Input> inputs;
    int widths[] = {1, 7, 8, 9, 17, 100, 2041};
    for (int w : widths) {
        Bitmap b = make_test_picture(w, 13);
        std::string n = std::to_string(w);
        write_file(d / ("plain" + n + ".art"), art_plain(b));
        inputs.push_back({"plain" + n, b});
        write_file(d / ("packed" + n + ".art"), art_packed(b, 0, 0));
        // The packed form holds whole bytes of pixels, so the output is as wide as the width
        // rounded up: 17 gives (17 + 7) / 8 * 8 = 24, while 8 stays 8.
        inputs.push_back({"packed" + n, resized(b, (w + 7) / 8 * 8, 13)});
    }
    Bitmap page = make_test_picture(576, 720);
    Bitmap noise = make_noise(576, 720, 5);
    write_file(d / "bare.mac", macpaint(page, false));
    write_file(d / "wrapped.mac", macpaint(noise, true));
    write_file(d / "page.pub", pub_page(page));
    inputs.push_back({"bare", page});
    inputs.push_back({"wrapped", noise});
    inputs.push_back({"page", page});
    return inputs;
}

struct Format {
    const char* name;
    const char* switch_;
    const char* extension;
    std::vector<const char*> tools;
    std::vector<const char*> decoders;  // commands printing a PNM; empty: Manuscript reader
};

// The test suite takes its range from this array's size, so a new row is tested without further
// changes. The row's name becomes part of a googletest name, which must be unique and made of
// letters, digits and underscores.
const Format formats[] = {
    // libwpg embeds the bitmap in its SVG as a base64 BMP, which netpbm reads.
    {"wpg", "/fw", "wpg", {"gm", "wpg2svg", "bmptopnm", "base64"},
     {"gm convert WPG:{} pbm:-",
      "wpg2svg {} | sed -n 's/.*base64,\\([^\"]*\\)\".*/\\1/p' | base64 -d | bmptopnm 2>/dev/null"}},
    {"tiff_intel", "/ft", "tif", {"gm", "tifftopnm"}, {"tifftopnm {} 2>/dev/null", "gm convert TIFF:{} pbm:-"}},
    {"tiff_motorola", "/ft-1", "tif", {"gm", "tifftopnm"}, {"tifftopnm {} 2>/dev/null", "gm convert TIFF:{} pbm:-"}},
    {"pcx", "/fp", "pcx", {"gm", "pcxtoppm"}, {"pcxtoppm {} 2>/dev/null", "gm convert PCX:{} pbm:-"}},
    {"img", "/fi", "img", {"gemtopnm"}, {"gemtopnm {} 2>/dev/null"}},
    {"gif", "/fg", "gif", {"gm", "giftopnm"}, {"giftopnm {} 2>/dev/null", "gm convert GIF:{} pbm:-"}},
    {"bit", "/fb", "bit", {}, {}},
    {"rle_runs", "/fr1", "rle", {}, {}},
};

Bitmap manuscript_pixels(const std::string& path, int width, std::string& why) {
    ManuscriptImage image;
    // A failed read gives an empty bitmap, which can't equal an expected picture, so the caller's
    // comparison fails and prints why.
    if (!read_manuscript(read_file(path), image, &why)) return {};
    // Manuscript lines are whole bytes, so a 9-pixel picture is read back 16 wide and cut to 9
    // here. The height stays as read, so a wrong line count still shows.
    return resized(image.pixels, width, image.pixels.height);
}

class EveryFormat : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(EveryFormat, EveryInputKindDecodesExactly) {
    const Format& f = formats[std::get<0>(GetParam())];
    bool reverse = std::get<1>(GetParam());
    for (const char* tool : f.tools) REQUIRE_TOOL(tool);
    TempDir d;
    std::vector<Input> inputs = write_inputs(d);
    std::vector<std::string> args = {"*.*", f.switch_};
    if (reverse) args.push_back("/v");
    RunResult r = run_pixshift(d.path, args);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.err, "");
    // A zero status alone doesn't show that the pattern took in every input. The count does: seven
    // widths in two forms plus three pages make 17.
    ASSERT_NE(r.out.find(std::to_string(inputs.size()) + " conversion(s) completed."), std::string::npos) << r.out;
    for (const Input& in : inputs) {
        std::string output = d / (in.file + "." + f.extension);
        Bitmap expected = reverse ? inverted(in.expected) : in.expected;
        if (f.decoders.empty()) {
            std::string why;
            Bitmap got = manuscript_pixels(output, expected.width, why);
            EXPECT_EQ(got, expected) << in.file << ": " << why << describe_difference(expected, got);
            continue;
        }
        for (const char* decoder : f.decoders) {
            Bitmap got;
            std::string why;
            ASSERT_TRUE(decode_with(decoder, output, got, &why)) << decoder << " " << in.file << ": " << why;
            EXPECT_EQ(got, expected) << decoder << " " << in.file << ": " << describe_difference(expected, got);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, EveryFormat,
    ::testing::Combine(::testing::Range(0, static_cast<int>(sizeof formats / sizeof formats[0])), ::testing::Bool()),
    [](const auto& info) {
        return std::string(formats[std::get<0>(info.param)].name) + (std::get<1>(info.param) ? "_reverse" : "");
    });

TEST(TiffOutput, TiffinfoWarnsOfNothingAndShowsTheDensities) {
    REQUIRE_TOOL("tiffinfo");
    TempDir d;
    write_file(d / "A.ART", art_packed(make_test_picture(100, 30), 300, 150));
    for (const char* order : {"/ft", "/ft-1"}) {
        // Both switches write the same A.TIF, so each file has to be inspected before the next
        // conversion.
        ASSERT_EQ(run_pixshift(d.path, {"A", order}).status, 0);
        RunResult info = run_shell("tiffinfo A.TIF", d.path);
        EXPECT_EQ(info.status, 0);
        EXPECT_EQ(info.err, "") << order;
        EXPECT_NE(info.out.find("Resolution: 300, 150\n"), std::string::npos) << info.out;
        // 100 pixels rounded up to whole bytes make 104.
        EXPECT_NE(info.out.find("Image Width: 104 Image Length: 30"), std::string::npos) << info.out;
    }
}

}  // namespace
