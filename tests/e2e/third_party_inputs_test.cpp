// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Inputs written by other programs: ART files from GraphicsMagick and
// ImageMagick, MacPaint files from netpbm. Each converts to exactly the
// pixels of the PBM it was made from, and the WPG output opens in both
// GraphicsMagick and libwpg.
#include "support/process.h"
#include "support/support.h"

namespace {

// The pixels of a WPG file as libwpg sees them: wpg2svg embeds the bitmap as
// a base64 BMP, which netpbm decodes.
bool decode_wpg_with_libwpg(const TempDir& d, const std::string& wpg, Bitmap& out) {
    RunResult svg = run_shell("wpg2svg " + shell_quote(wpg));
    if (svg.status != 0) return false;
    std::size_t at = svg.out.find("base64,");
    if (at == std::string::npos) return false;
    at += 7;
    std::size_t end = svg.out.find('"', at);
    write_file(d / "embedded.b64", svg.out.substr(at, end - at));
    return decode_with("base64 -d {} | bmptopnm 2>/dev/null", d / "embedded.b64", out);
}

void expect_both_decoders_see(const TempDir& d, const std::string& wpg, const Bitmap& expected) {
    Bitmap gm_view, libwpg_view;
    std::string why;
    ASSERT_TRUE(decode_with("gm convert WPG:{} pbm:-", wpg, gm_view, &why)) << why;
    EXPECT_EQ(gm_view, expected) << "gm: " << describe_difference(expected, gm_view);
    ASSERT_TRUE(decode_wpg_with_libwpg(d, wpg, libwpg_view)) << wpg;
    EXPECT_EQ(libwpg_view, expected) << "libwpg: " << describe_difference(expected, libwpg_view);
}


class ArtFromOtherTools : public ::testing::TestWithParam<int> {};

// Writes the test picture as a PBM, lets `command` turn it into x.art, and
// converts that: both decoders must see the PBM's pixels.
void expect_art_from_tool_converts_exactly(const std::string& command, int width) {
    TempDir d;
    Bitmap picture = make_test_picture(width, 23);
    write_file(d / "x.pbm", to_pbm(picture));
    ASSERT_EQ(run_shell(command, d.path).status, 0);
    RunResult r = run_pixshift(d.path, {"x.art"});
    ASSERT_EQ(r.status, 0) << r.err;
    expect_both_decoders_see(d, d / "x.wpg", picture);
}

TEST_P(ArtFromOtherTools, GraphicsMagickArtConvertsExactly) {
    REQUIRE_TOOL("gm");
    REQUIRE_TOOL("wpg2svg");
    REQUIRE_TOOL("bmptopnm");
    expect_art_from_tool_converts_exactly("gm convert x.pbm ART:x.art", GetParam());
}

TEST_P(ArtFromOtherTools, ImageMagickArtConvertsExactly) {
    REQUIRE_TOOL("gm");
    REQUIRE_TOOL("wpg2svg");
    REQUIRE_TOOL("bmptopnm");
    // A stand-in "convert" may sit on the PATH; only ImageMagick's own answers -version.
    if (run_shell("convert -version 2>/dev/null | grep -q ImageMagick").status != 0) {
        if (running_in_ci()) FAIL() << "ImageMagick convert missing under CI";
        GTEST_SKIP() << "ImageMagick not installed, test skipped";
    }
    expect_art_from_tool_converts_exactly("convert x.pbm ART:x.art", GetParam());
}

INSTANTIATE_TEST_SUITE_P(Widths, ArtFromOtherTools, ::testing::Values(1, 7, 8, 9, 16, 17, 100, 2041),
                         [](const auto& info) { return "width_" + std::to_string(info.param); });

TEST(MacPaintFromNetpbm, ConvertsToThePixelsItCameFrom) {
    REQUIRE_TOOL("pbmtomacp");
    REQUIRE_TOOL("gm");
    REQUIRE_TOOL("wpg2svg");
    REQUIRE_TOOL("bmptopnm");
    TempDir d;
    struct { const char* name; Bitmap picture; } cases[] = {
        {"page.mac", make_test_picture(576, 720)},
        {"noise.mac", make_noise(576, 720, 11)},
        {"small.mac", make_test_picture(100, 40)},
    };
    for (const auto& c : cases) {
        write_file(d / "in.pbm", to_pbm(c.picture));
        ASSERT_EQ(run_shell("pbmtomacp in.pbm > " + std::string(c.name), d.path).status, 0);
        RunResult r = run_pixshift(d.path, {c.name});
        ASSERT_EQ(r.status, 0) << r.err;
        std::string wpg = d / (std::string(c.name).substr(0, std::string(c.name).size() - 4) + ".wpg");
        // netpbm places a smaller picture on a white page where it sees fit;
        // its own decoder tells where.
        Bitmap page = c.picture;
        if (page.width != 576 || page.height != 720) {
            REQUIRE_TOOL("macptopbm");
            ASSERT_TRUE(decode_with("macptopbm {} 2>/dev/null", d / c.name, page));
            ASSERT_EQ(page.width, 576);
        }
        expect_both_decoders_see(d, wpg, page);
    }
}

}  // namespace
