// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// PNG output end to end: the compression levels, the densities as pngcheck
// reads them, a picture without lines, a full disk at each stage, and a
// picture of 16000 x 16000 pixels.
#include <sys/stat.h>
#include <unistd.h>

#include "support/fault_support.h"
#include "support/process.h"

namespace {

TEST(PngLevels, OneAndNineGiveDifferentBytesOfTheSamePixelsAndNineIsNotLarger) {
    REQUIRE_TOOL("pngtopnm");
    TempDir d;
    write_file(d / "page.pub", sample("sample_page.pub"));
    ASSERT_EQ(run_guarded(d.path, {"page.pub", "one.png", "/fn1"}).status, 0);
    ASSERT_EQ(run_guarded(d.path, {"page.pub", "nine.png", "/fn9"}).status, 0);
    const Bytes one = read_file(d / "one.png"), nine = read_file(d / "nine.png");
    EXPECT_FALSE(one == nine);
    EXPECT_LE(nine.size(), one.size());
    Bitmap from_one, from_nine;
    ASSERT_TRUE(decode_with("pngtopnm {}", d / "one.png", from_one));
    ASSERT_TRUE(decode_with("pngtopnm {}", d / "nine.png", from_nine));
    EXPECT_EQ(from_one, from_nine);
    EXPECT_EQ(from_one.width, 576);
    // Every other number is the default level, the same file each time.
    for (const char* option : {"/fn", "/fn0", "/fn10", "/fn-1"}) {
        ASSERT_EQ(run_guarded(d.path, {"page.pub", std::string(option).substr(1) + ".png", option}).status, 0);
        EXPECT_TRUE(read_file(d / (std::string(option).substr(1) + ".png")) == read_file(d / "fn.png")) << option;
    }
}

TEST(PngFile, PngcheckFindsNoErrorAndReadsTheDensitiesInPixelsPerMetre) {
    REQUIRE_TOOL("pngcheck");
    TempDir d;
    write_file(d / "pic.art", sample("sample_plain.art"));
    struct Case {
        std::vector<std::string> switches;
        const char* phys;
    } cases[] = {
        {{}, "2835x2835 pixels/meter"},
        {{"/x300", "/y150"}, "11811x5906 pixels/meter"},
        {{"/x1", "/v"}, "39x39 pixels/meter"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"pic.art", "out.png"};
        args.insert(args.end(), c.switches.begin(), c.switches.end());
        ASSERT_EQ(run_guarded(d.path, args).status, 0);
        RunResult r = run_process({"pngcheck", "-v", "out.png"}, d.path);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("229 x 101 image, 1-bit grayscale, non-interlaced"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.phys), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("No errors detected"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("tIME"), std::string::npos) << r.out;
    }
}

TEST(PngFile, APictureWithoutLinesCannotBeAPng) {
    TempDir d;
    write_file(d / "flat.art", Bytes{0, 0, 16, 0, 0, 0, 0, 0});
    RunResult r = run_guarded(d.path, {"flat.art", "out.png"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error #8107: Can't write header: OUT.PNG\n");
    EXPECT_EQ(r.out, banner_line + "\n");
}

TEST(PngFile, AFullDiskIsReportedAtTheStageItFallsIn) {
    struct Case {
        const char* name;
        Bytes input;
        std::string err;
    } cases[] = {
        // Noise does not compress: the image data pass the stream's buffer.
        {"noise.art", art_plain(make_noise(800, 200, 5)), "Error #28: Can't write image data: OUT.PNG\n"},
        // A small picture stays in the buffer until the closing flush.
        {"small.art", art_plain(make_test_picture(40, 20)), "Error #28: Can't write trailer: OUT.PNG\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        write_file(d / c.name, c.input);
        ASSERT_EQ(symlink("/dev/full", (d / "out.png").c_str()), 0);
        RunResult r = run_guarded(d.path, {c.name, "out.png"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(PngFile, APictureOf16000By16000PixelsConverts) {
    REQUIRE_TOOL("pngcheck");
    TempDir d;
    // Packed lines, all white but a black line every 1000 rows: half a
    // megabyte of input, made a line at a time.
    Bytes art = {0xFF, 0xFF, 72, 0, 72, 0, 0x80, 0x3E, 0x80, 0x3E, 0, 0};
    const Bytes white = packbits(Bytes(2000, 0xFF)), black = packbits(Bytes(2000, 0x00));
    for (int y = 0; y < 16000; ++y) {
        const Bytes& line = y % 1000 == 0 ? black : white;
        art.insert(art.end(), line.begin(), line.end());
    }
    write_file(d / "big.art", art);
    RunResult r = run_guarded(d.path, {"big.art", "big.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    RunResult check = run_process({"pngcheck", "big.png"}, d.path);
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("16000x16000"), std::string::npos) << check.out;
}

}  // namespace
