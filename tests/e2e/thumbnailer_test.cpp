// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// pixshift-thumbnailer end to end: every input kind at the sizes the
// desktop asks for, each thumbnail decoded by netpbm and held against the
// box averages of the picture as GraphicsMagick or netpbm decode it;
// pictures within the size as the PNG writer writes them; names taken as
// they are; damaged, foreign and too short files refused without leaving
// a file; an output left whole or as it was, also on a full disk and on a
// signal.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ostream>
#include <string>

#include "support/fault_support.h"
#include "support/process.h"
#include "support/program_under_test.h"

namespace {

// Runs the thumbnailer once as a desktop would and hands back its status and output for the tests
// to judge. The names go in as separate arguments with no shell between, so blanks, wildcards and
// leading dashes reach the program unchanged, and relative names count from `cwd`. Most tests pair
// this with a fresh TempDir and then check three things: the status, the error text and the exact
// list of files left in the directory.
RunResult make_thumbnail(const std::string& cwd, int size, const std::string& input, const std::string& output) {
    return run_process({thumbnailer(), "-s", std::to_string(size), input, output}, cwd);
}

// An 8-bit grayscale picture as netpbm prints it (P5, maxval 255).
struct Gray {
    // `value` holds width * height samples row by row from the top, 0 for black and 255 for white.
    // The defaulted comparison covers the size as well as the samples, so pictures with equal
    // samples but different shapes differ.
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> value;
    bool operator==(const Gray&) const = default;
};

bool parse_pgm(const std::string& data, Gray& out) {
    int width = 0, height = 0, maxval = 0, consumed = 0;
    // %n stores how many characters were read and is not counted in the result, so a full match
    // returns 3, not 4. The blanks in the format also match netpbm's newlines. For "P5\n128
    // 85\n255\n" `consumed` is 13 and the samples start at 14.
    if (std::sscanf(data.c_str(), "P5 %d %d %d%n", &width, &height, &maxval, &consumed) != 3 || maxval != 255)
        return false;
    const std::size_t start = static_cast<std::size_t>(consumed) + 1;  // one blank after maxval
    // The length must match exactly: both a cut picture and trailing bytes are refused. `out` is
    // written only after this check, so a failed parse leaves it as it was.
    if (data.size() != start + static_cast<std::size_t>(width) * height) return false;
    out.width = width;
    out.height = height;
    out.value.assign(data.begin() + static_cast<std::ptrdiff_t>(start), data.end());
    return true;
}

// The thumbnail's size as the desktop needs it: the longer side `size`
// when the picture is larger, the other in proportion, nearest, at least 1.
std::pair<int, int> expected_size(int width, int height, int size) {
    const long longer = std::max(width, height);
    // A picture that just fits keeps its size, and a smaller one is never enlarged.
    if (longer <= size) return {width, height};
    // Adding half the divisor rounds to nearest. 300 by 200 at 128 gives (200 * 128 + 150) / 300 =
    // 85, hence 128 by 85. A side of 1 beside 700 at 32 would give 382 / 700 = 0, which the lower
    // bound lifts to 1.
    auto scaled = [&](long side) { return static_cast<int>(std::max(1L, (side * size + longer / 2) / longer)); };
    return {scaled(width), scaled(height)};
}

// Each thumbnail pixel the share of white among the picture pixels it
// covers, column i covering [i * W / w, (i + 1) * W / w), rows alike.
Gray box_averages(const Bitmap& picture, int width, int height) {
    Gray g;
    g.width = width;
    g.height = height;
    for (int j = 0; j < height; ++j) {
        // Each band ends where the next begins and the last ends at the picture's height, so every
        // row is counted exactly once. The product is taken in long before the division.
        const int y0 = static_cast<int>(static_cast<long>(j) * picture.height / height);
        const int y1 = static_cast<int>(static_cast<long>(j + 1) * picture.height / height);
        for (int i = 0; i < width; ++i) {
            // Boxes may differ in width by one pixel: from 300 columns to 128, columns 0, 1 and 2
            // cover [0, 2), [2, 4) and [4, 7).
            const int x0 = static_cast<int>(static_cast<long>(i) * picture.width / width);
            const int x1 = static_cast<int>(static_cast<long>(i + 1) * picture.width / width);
            long white = 0, all = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x, ++all) white += picture.at(x, y) ? 0 : 1;
            // Rounds to nearest with halves going up: one white pixel of two gives (255 + 1) / 2 =
            // 128. `all` is not zero as long as the thumbnail is no larger than the picture in
            // either direction, which the sizes from expected_size ensure.
            g.value.push_back(static_cast<std::uint8_t>((255 * white + all / 2) / all));
        }
    }
    return g;
}

// The outside decoder of each input kind; packed ART and PUB pages have
// none, and are checked against the plain ART of the same picture.
const char* reference_decoder(const std::string& kind) {
    // decode_with puts the file's path in place of the braces. The MacBinary variant must skip the
    // 128 bytes that stand before the MacPaint data. Any other kind falls through to the plain ART
    // decoder, so callers pass "plain" for kinds without a decoder of their own.
    if (kind == "mac") return "macptopbm {} 2>/dev/null";
    if (kind == "macbin") return "macptopbm -extraskip 128 {} 2>/dev/null";
    return "gm convert ART:{} pbm:-";
}

// Writes the picture in the format `kind` names. An unknown kind is not reported but becomes a PUB
// page, so a new kind needs its branch here, in extension_of and, if it has a decoder, in
// reference_decoder.
Bytes encoded(const std::string& kind, const Bitmap& b) {
    if (kind == "plain") return art_plain(b);
    if (kind == "packed") return art_packed(b, 100, 100);
    if (kind == "mac") return macpaint(b, false);
    if (kind == "macbin") return macpaint(b, true);
    return pub_page(b);
}

// The extension matters for plain ART and bare MacPaint, which the thumbnailer refuses without
// one, as the ThumbnailRefused cases show. "mac" and "macbin" share the last branch.
const char* extension_of(const std::string& kind) {
    return kind == "plain" || kind == "packed" ? ".art" : kind == "pub" ? ".pub" : ".mac";
}

// Checks the thumbnail of `input` (in d) at `size` against `reference`, the
// picture as an outside decoder reads it.
void expect_thumbnail_of(const TempDir& d, const std::string& input, const Bitmap& reference, int size) {
    SCOPED_TRACE(input + " at " + std::to_string(size));
    // The size in the name keeps the outputs of several sizes apart in one directory; the blank in
    // it makes the quoting below necessary.
    const std::string output = "thumb " + std::to_string(size) + ".png";
    RunResult r = make_thumbnail(d.path, size, input, output);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const auto [width, height] = expected_size(reference.width, reference.height, size);
    // This checks the expected size itself, before the thumbnail is held against it.
    ASSERT_LE(std::max(width, height), size);
    RunResult decoded = run_shell("pngtopnm < " + shell_quote(output), d.path);
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    // Equal sizes mean the picture was within `size`: for a larger one expected_size turns the
    // longer side into `size`, which is then different.
    if (width == reference.width && height == reference.height) {
        // Within the size: the picture itself in 1 bit, as pixshift /fn writes it.
        Bitmap own;
        ASSERT_TRUE(parse_pnm_as_bitmap(decoded.out, own));
        // P4 is netpbm's 1-bit format. A grayscale PNG would come out as P5, so this tells the bit
        // depth apart even where the pixels agree.
        ASSERT_EQ(decoded.out.substr(0, 2), "P4");
        EXPECT_EQ(own, reference) << describe_difference(reference, own);
        ASSERT_EQ(run_pixshift(d.path, {input, "fn.png", "/fn"}).status, 0);
        // The two files must agree byte for byte, not only in their pixels.
        EXPECT_TRUE(read_file(d / output) == read_file(d / "fn.png"));
        return;
    }
    Gray thumbnail;
    ASSERT_TRUE(parse_pgm(decoded.out, thumbnail)) << decoded.out.substr(0, 20);
    EXPECT_EQ(thumbnail.width, width);
    EXPECT_EQ(thumbnail.height, height);
    // No tolerance is allowed: the thumbnailer has to use the same box edges and the same rounding
    // as box_averages, down to the last gray level.
    EXPECT_TRUE(thumbnail == box_averages(reference, width, height));
}

// One picture to encode and shrink. The width and height are those drawn, before the test pads the
// picture to a page or to whole bytes; `noise` picks make_noise over make_test_picture.
struct PictureCase {
    const char* kind;
    int width;
    int height;
    bool noise;
};

// The kind, the size and what the picture shows: the case's name, and how
// GoogleTest prints it.
std::string case_name(const PictureCase& c) {
    // GoogleTest accepts only letters, digits and underscores in these names and wants them
    // unique, e.g. plain_300x200_drawn. Two cases that agree in all four fields would clash.
    return std::string(c.kind) + "_" + std::to_string(c.width) + "x" + std::to_string(c.height) +
           (c.noise ? "_noise" : "_drawn");
}

// GoogleTest finds this by the argument's namespace, so it has to stay in the same one as
// PictureCase.
void PrintTo(const PictureCase& c, std::ostream* os) { *os << case_name(c); }

class ThumbnailOfKind : public ::testing::TestWithParam<PictureCase> {};

// Encodes a known picture, has an outside decoder read it back, and compares the thumbnails with
// that reading. The reading must first equal the picture, so an encoding mistake shows up there
// and not as a wrong thumbnail.
TEST_P(ThumbnailOfKind, IsTheBoxAverageOfThePictureAtEverySize) {
    REQUIRE_TOOL("gm");
    REQUIRE_TOOL("macptopbm");
    REQUIRE_TOOL("pngtopnm");
    const PictureCase c = GetParam();
    const std::string kind = c.kind;
    Bitmap picture = c.noise ? make_noise(c.width, c.height, 21) : make_test_picture(c.width, c.height);
    // These formats hold a fixed page of 576 by 720. The picture is brought to that size before
    // encoding, so a 300 by 500 "macbin" case is compared as a whole page, margins included.
    const bool page = kind == "mac" || kind == "macbin" || kind == "pub";
    if (page) picture = resized(picture, 576, 720);
    // Packed ART rounds its width up to whole bytes, white beyond the picture.
    if (kind == "packed") picture = resized(picture, (c.width + 7) / 8 * 8, c.height);
    TempDir d;
    const std::string input = "picture" + std::string(extension_of(kind));
    ASSERT_TRUE(write_file(d / input, encoded(kind, picture)));
    // For packed ART and PUB the same pixels are also written as plain ART, and that twin goes to
    // the outside decoder. The thumbnail is still made from `input`, the packed or PUB file.
    const bool own_decoder = kind != "packed" && kind != "pub";
    const std::string decoded_file = own_decoder ? input : "same as plain.art";
    if (!own_decoder) {
        ASSERT_TRUE(write_file(d / decoded_file, art_plain(picture)));
    }
    Bitmap reference;
    std::string why;
    ASSERT_TRUE(decode_with(reference_decoder(own_decoder ? kind : "plain"), d / decoded_file, reference, &why)) << why;
    ASSERT_EQ(reference, picture) << describe_difference(picture, reference);
    // Most cases cross from shrunk to unshrunk within these sizes or stay shrunk throughout: 300
    // by 200 is averaged up to 256 and kept whole at 512, while 20 by 30 is kept whole at all
    // four.
    for (int size : {32, 128, 256, 512}) expect_thumbnail_of(d, input, reference, size);
}

// The thin shapes drive the shorter side to its lower bound: 1000 by 2 at 512 gives (1024 + 500) /
// 1000 = 1. 601 by 97 has sides that do not divide evenly, so its boxes vary in size.
INSTANTIATE_TEST_SUITE_P(Kinds, ThumbnailOfKind,
                         ::testing::Values(PictureCase{"plain", 300, 200, false}, PictureCase{"plain", 601, 97, true},
                                           PictureCase{"plain", 1, 700, false}, PictureCase{"plain", 900, 1, true},
                                           PictureCase{"plain", 20, 30, true}, PictureCase{"packed", 333, 444, true},
                                           PictureCase{"packed", 8, 1000, false}, PictureCase{"packed", 1000, 2, true},
                                           PictureCase{"mac", 576, 720, true}, PictureCase{"macbin", 300, 500, false},
                                           PictureCase{"pub", 576, 720, true}),
                         [](const auto& info) { return case_name(info.param); });

// Runs the same comparison on the sample files. Where `decoder` is null the reference comes from
// pixshift itself, so those two samples show that thumbnailer and converter agree; the Kinds suite
// holds these formats against an outside decoder.
TEST(ThumbnailOfSample, IsTheBoxAverageOfThePictureAsItsDecoderReadsIt) {
    REQUIRE_TOOL("gm");
    REQUIRE_TOOL("macptopbm");
    REQUIRE_TOOL("pngtopnm");
    // The outside decoders where there is one, else pixshift's own PNG of it.
    const struct {
        const char* name;
        const char* decoder;
    } samples[] = {
        {"sample_plain.art", "gm convert ART:{} pbm:-"},
        {"sample_bare.mac", "macptopbm {} 2>/dev/null"},
        {"sample_macbin.mac", "macptopbm -extraskip 128 {} 2>/dev/null"},
        {"sample_packed.art", nullptr},
        {"sample_page.pub", nullptr},
    };
    for (const auto& s : samples) {
        // A new directory for each sample keeps whole.png and the thumbnails of one from being
        // taken for those of another.
        TempDir d;
        ASSERT_TRUE(write_file(d / s.name, sample(s.name)));
        Bitmap reference;
        if (s.decoder) {
            ASSERT_TRUE(decode_with(s.decoder, d / s.name, reference)) << s.name;
        } else {
            ASSERT_EQ(run_pixshift(d.path, {s.name, "whole.png", "/fn"}).status, 0);
            ASSERT_TRUE(decode_with("pngtopnm {}", d / "whole.png", reference)) << s.name;
        }
        for (int size : {32, 128, 256, 512}) expect_thumbnail_of(d, s.name, reference, size);
    }
}

TEST(ThumbnailNames, AreTakenAsTheyAreAndTheContentTellsTheKind) {
    REQUIRE_TOOL("pngtopnm");
    TempDir d;
    const Bitmap picture = make_test_picture(200, 120);
    // With ".PUB" the name has 204 bytes, still under the usual limit of 255 for a file name.
    const std::string long_name(200, 'n');
    const struct {
        std::string input;
        Bytes data;
    } cases[] = {
        {"with space *?.art", art_plain(picture)},
        {"-leading dash.mac", macpaint(picture, false)},
        {"packed without extension", art_packed(picture, 72, 72)},
        {"page without extension", pub_page(picture)},
        {"macbinary without extension", macpaint(picture, true)},
        {"packed named.pub", art_packed(picture, 72, 72)},
        {long_name + ".PUB", pub_page(picture)},
        {"[x].ART", art_plain(picture)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        ASSERT_TRUE(write_file(d / c.input, c.data));
        // The first name is relative and begins with a dash like an option, the second is
        // absolute. The explicit std::string gives the list one element type.
        for (const std::string& output : {std::string("-out *.png"), d / "abs ?.png"}) {
            RunResult r = make_thumbnail(d.path, 64, c.input, output);
            ASSERT_EQ(r.status, 0) << r.err;
            Gray g;
            // Reading through a redirection keeps pngtopnm from taking "-out *.png" for an option.
            RunResult decoded = run_shell("pngtopnm < " + shell_quote(output), d.path);
            ASSERT_TRUE(parse_pgm(decoded.out, g)) << decoded.err;
            // Only the longer side is checked, as it fits every kind: 200 by 120 becomes 64 by 38,
            // while a page of 576 by 720 becomes 51 by 64.
            EXPECT_EQ(std::max(g.width, g.height), 64);
        }
        // An absolute input name too.
        EXPECT_EQ(make_thumbnail("/", 64, d / c.input, d / "abs ?.png").status, 0);
    }
}

// The last two cases are whole pictures, refused only because their names have no extension; the
// packed, PUB and MacBinary files in the test above are accepted without one.
TEST(ThumbnailRefused, ForDamagedAndForeignFilesWithStatusOneAndNoFile) {
    const Bytes ole = hex_bytes("D0 CF 11 E0 A1 B1 1A E1") + repeated(4096, 0);
    const struct {
        const char* name;
        Bytes data;
    } cases[] = {
        {"cut.art", hex_bytes("FF FF 48 00 48")},
        {"no lines.art", hex_bytes("00 00 10 00 00 00 00 00")},
        {"no width.art", hex_bytes("FF FF 48 00 48 00 00 00 10 00 00 00") + repeated(64, 0)},
        {"short lines.art", hex_bytes("00 00 64 00 00 00 64 00") + repeated(30, 0)},
        {"png.art", hex_bytes("89 50 4E 47 0D 0A 1A 0A") + repeated(200, 0)},
        {"office.pub", ole},
        {"text.mac", repeated(600, 'x')},
        {"empty.pub", {}},
        {"one byte", hex_bytes("FF")},
        {"plain without extension", art_plain(make_test_picture(40, 40))},
        {"bare macpaint without extension", macpaint(make_test_picture(40, 40), false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        ASSERT_TRUE(write_file(d / c.name, c.data));
        RunResult r = make_thumbnail(d.path, 128, c.name, "thumb.png");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.name), std::string::npos) << r.err;
        // The input must be the only file left, which rules out both a thumb.png and a leftover
        // temporary file.
        EXPECT_EQ(list_dir(d.path), std::vector<std::string>{c.name});
    }
    TempDir d;
    // Now the output exists beforehand. A missing input, a directory and a foreign file must each
    // leave its old content in place.
    ASSERT_TRUE(write_file(d / "kept.png", std::string("old")));
    ASSERT_TRUE(write_file(d / "office.pub", ole));
    EXPECT_EQ(make_thumbnail(d.path, 128, "missing.art", "kept.png").status, 1);
    EXPECT_EQ(make_thumbnail(d.path, 128, ".", "kept.png").status, 1);
    EXPECT_EQ(make_thumbnail(d.path, 128, "office.pub", "kept.png").status, 1);
    EXPECT_EQ(read_text(d / "kept.png"), "old");
    EXPECT_EQ(list_dir(d.path), (std::vector<std::string>{"kept.png", "office.pub"}));
}

// Files shorter than the lines their headers declare, beside files just long
// enough: 2 bytes a coded line for every 128 of its bytes, whole lines for a
// plain ART.
TEST(ThumbnailRefused, ForAFileTooShortForThePictureItDeclares) {
    REQUIRE_TOOL("pngtopnm");
    // Width and height are 16-bit numbers, low byte first: 00 04 is 1024 and 0A 00 is 10. 1024
    // pixels are 128 bytes a line, which one run can cover; 1032 pixels are 129 bytes and need a
    // second one.
    const Bytes packed_1024_by_10 = hex_bytes("FF FF 48 00 48 00 00 04 0A 00 00 00");
    const Bytes packed_1032_by_10 = hex_bytes("FF FF 48 00 48 00 08 04 0A 00 00 00");
    const Bytes plain_16_by_10 = hex_bytes("00 00 10 00 00 00 0A 00");
    Bytes runs_of_128, runs_of_129, mac_lines;
    // 81 00 is a PackBits run that repeats a zero byte 257 - 129 = 128 times. Ten such lines take
    // 20 bytes; with 00 00 added, a literal of one byte, each line has 129 bytes and ten take 40.
    for (int row = 0; row < 10; ++row) runs_of_128 = runs_of_128 + hex_bytes("81 00");
    for (int row = 0; row < 10; ++row) runs_of_129 = runs_of_129 + hex_bytes("81 00 00 00");
    // 720 lines at two bytes are 1440 bytes, the least a page can have. The cut samples below keep
    // 1439 bytes after their headers, one too few.
    for (int row = 0; row < 720; ++row) mac_lines = mac_lines + hex_bytes("81 00");
    // `n` must not exceed the size of `b`, as the end of the range is not checked.
    auto first = [](const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)); };
    auto shorter = [&](const Bytes& b) { return first(b, b.size() - 1); };
    // 4 + 508 bytes make up the 512 that stand before the coded lines of a bare MacPaint file.
    const Bytes bare_header = hex_bytes("00 00 00 02") + repeated(508, 0);
    const Bytes page_header = first(sample("sample_page.pub"), 1571);
    const struct {
        const char* name;
        Bytes data;
        // True where the data is just long enough and a thumbnail must come out, false where it
        // must be refused. Most pairs differ by one last byte. The first case is a bare header
        // that declares 8191 bytes a line for 65535 lines.
        bool fits;
    } cases[] = {
        {"65528 x 65535.art", hex_bytes("FF FF 48 00 48 00 F8 FF FF FF 00 00"), false},
        {"two bytes.pub", hex_bytes("AA AA"), false},
        {"garbage.pub", hex_bytes("AA AA") + repeated(1000, 0x5A), false},
        {"cut page.pub", first(sample("sample_page.pub"), 1571 + 1439), false},
        {"cut.mac", first(sample("sample_bare.mac"), 512 + 1439), false},
        {"header only.mac", bare_header, false},
        {"runs.art", packed_1024_by_10 + runs_of_128, true},
        {"runs short.art", packed_1024_by_10 + shorter(runs_of_128), false},
        {"two runs.art", packed_1032_by_10 + runs_of_129, true},
        {"two runs short.art", packed_1032_by_10 + shorter(runs_of_129), false},
        {"plain.art", plain_16_by_10 + repeated(20, 0), true},
        {"plain short.art", plain_16_by_10 + repeated(19, 0), false},
        {"runs.mac", bare_header + mac_lines, true},
        {"runs.pub", page_header + mac_lines, true},
        {"runs short.pub", page_header + shorter(mac_lines), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        ASSERT_TRUE(write_file(d / c.name, c.data));
        RunResult r = make_thumbnail(d.path, 128, c.name, "thumb.png");
        if (c.fits) {
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(run_shell("pngtopnm thumb.png >/dev/null", d.path).status, 0);
            continue;
        }
        EXPECT_EQ(r.status, 1);
        // The whole message is compared, so a file refused for some other reason does not pass.
        EXPECT_EQ(r.err, "pixshift-thumbnailer: " + std::string(c.name) + ": file too short for the picture it declares\n");
        EXPECT_EQ(list_dir(d.path), std::vector<std::string>{c.name});
    }
    // The converter reads such a file as before, lines past its end made up.
    TempDir d;
    ASSERT_TRUE(write_file(d / "AA.PUB", hex_bytes("AA AA")));
    EXPECT_EQ(run_pixshift(d.path, {"AA.PUB", "AA.PNG", "/fn"}).status, 0);
}

TEST(ThumbnailOutput, ReplacesAnOlderFileWholeAndFailsWhereItCannotBeWritten) {
    TempDir d;
    ASSERT_TRUE(write_file(d / "page.pub", sample("sample_page.pub")));
    ASSERT_TRUE(write_file(d / "thumb.png", std::string("an older thumbnail")));
    // 1152 exceeds both sides of the page, so the picture is not shrunk and the result can be
    // compared with the converter's /fn output. Equal bytes also prove that nothing of the older
    // file remains.
    ASSERT_EQ(make_thumbnail(d.path, 576 * 2, "page.pub", "thumb.png").status, 0);
    ASSERT_EQ(run_pixshift(d.path, {"page.pub", "fn.png", "/fn"}).status, 0);
    EXPECT_TRUE(read_file(d / "thumb.png") == read_file(d / "fn.png"));
    RunResult r = make_thumbnail(d.path, 128, "page.pub", "no such folder/thumb.png");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no such folder/thumb.png"), std::string::npos) << r.err;
    // The missing folder must not have been created either.
    EXPECT_EQ(list_dir(d.path), (std::vector<std::string>{"fn.png", "page.pub", "thumb.png"}));
}

TEST(ThumbnailOutput, AWriteThatFailsPartWayLeavesTheOlderFileAndNoOther) {
    // A file-size limit of 1024 bytes stops the thumbnail of noise part-way.
    TempDir d;
    ASSERT_TRUE(write_file(d / "noise.mac", macpaint(make_noise(576, 720, 4), false)));
    ASSERT_TRUE(write_file(d / "thumb.png", std::string("an older thumbnail")));
    // By default the system ends a process that writes past this limit with SIGXFSZ. Status 1 and
    // "File too large" therefore require the program to outlive the signal and report the failed
    // write, under the name the user gave.
    RunResult r = run_process({"prlimit", "--fsize=1024", thumbnailer(), "-s", "512", "noise.mac", "thumb.png"}, d.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "pixshift-thumbnailer: thumb.png: File too large\n");
    EXPECT_EQ(read_text(d / "thumb.png"), "an older thumbnail");
    EXPECT_EQ(list_dir(d.path), (std::vector<std::string>{"noise.mac", "thumb.png"}));
}

TEST(ThumbnailOutput, MadeEmptyBeforehandIsFilledSoItsMakersDescriptorReadsThePng) {
    // tumblerd creates the output and reads the thumbnail through the
    // descriptor it keeps: a rename would leave it the empty file.
    TempDir d;
    ASSERT_TRUE(write_file(d / "page.pub", sample("sample_page.pub")));
    ASSERT_TRUE(write_file(d / "service.png", std::string()));
    // Opened before the run, so the descriptor stays with the file that exists now, whatever later
    // takes its name.
    const int fd = ::open((d / "service.png").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const RunResult r = make_thumbnail(d.path, 128, "page.pub", "service.png");
    std::string through_descriptor(1 << 16, '\0');
    // Read and closed before the first assertion that can leave the test, so the descriptor is not
    // left open on a failure. A file replaced by rename would give 0 bytes here.
    const ssize_t got = ::pread(fd, through_descriptor.data(), through_descriptor.size(), 0);
    ::close(fd);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GT(got, 0);
    through_descriptor.resize(static_cast<std::size_t>(got));
    EXPECT_EQ(through_descriptor, read_text(d / "service.png"));
    // Bytes 1 to 3 of a PNG's signature are these letters.
    EXPECT_EQ(through_descriptor.substr(1, 3), "PNG");
    EXPECT_EQ(list_dir(d.path), (std::vector<std::string>{"page.pub", "service.png"}));
}

// The thumbnailer's command line on a disk that fills up or stalls under
// the files `pattern` matches (tests/preload/full_disk.cpp), its
// `behaviour` set as the preload reads it.
std::vector<std::string> on_failing_disk(const std::string& pattern, const std::string& behaviour,
                                         const std::vector<std::string>& args) {
    // getenv returns null when the variable is unset, and a null pointer must not be added to a
    // string.
    const char* sanitizer_options = std::getenv("ASAN_OPTIONS");
    // env sets the variables for the thumbnailer alone; the test process is not preloaded.
    // `behaviour` is a NAME=value word and must stand before the program, since env takes the
    // first word without an equals sign as the command.
    std::vector<std::string> argv = {"env", std::string("LD_PRELOAD=") + FULL_DISK_LIBRARY,
                                     // The sanitizers' runtime must otherwise come first.
                                     std::string("ASAN_OPTIONS=") + (sanitizer_options ? sanitizer_options : "") +
                                         ":verify_asan_link_order=0",
                                     "PIXSHIFT_FULL_FILE=" + pattern, behaviour, thumbnailer()};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

TEST(ThumbnailOutput, MadeEmptyBeforehandStaysEmptyWhenTheDiskFillsDuringTheCopy) {
    TempDir d;
    ASSERT_TRUE(write_file(d / "noise.mac", macpaint(make_noise(576, 720, 4), false)));
    ASSERT_TRUE(write_file(d / "service.png", std::string()));
    // The pattern matches only the output, so the program's own file is not affected and the
    // failure falls in the copy.
    const RunResult r = run_process(
        on_failing_disk("*/service.png", "PIXSHIFT_FULL_AFTER=4096", {"-s", "512", "noise.mac", "service.png"}), d.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "pixshift-thumbnailer: service.png: No space left on device\n");
    // The file must be empty again after the failure, so whoever holds a descriptor to it does not
    // read half a PNG.
    EXPECT_EQ(read_file(d / "service.png").size(), 0u) << "the output is partly written";
    EXPECT_EQ(list_dir(d.path), (std::vector<std::string>{"noise.mac", "service.png"}));
}

TEST(ThumbnailOutput, ALinkToAnEmptyFileIsRefusedAndNotWrittenThrough) {
    TempDir d;
    ASSERT_TRUE(write_file(d / "page.pub", sample("sample_page.pub")));
    ASSERT_TRUE(write_file(d / "elsewhere.png", std::string()));
    // The target is relative and counts from the link's own directory, so it names the empty file
    // in `d`.
    ASSERT_EQ(::symlink("elsewhere.png", (d / "link.png").c_str()), 0);
    const RunResult r = make_thumbnail(d.path, 128, "page.pub", "link.png");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "pixshift-thumbnailer: link.png: symbolic link to an empty file, not written through\n");
    EXPECT_EQ(read_file(d / "elsewhere.png").size(), 0u) << "written through the link";
    // readlink adds no terminating zero; the zeroed array and the size less one supply it. A
    // result above 0 also shows that the link is still a link and was not replaced by a plain
    // file.
    char target[64] = {};
    EXPECT_GT(::readlink((d / "link.png").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "elsewhere.png");
    EXPECT_EQ(list_dir(d.path), (std::vector<std::string>{"elsewhere.png", "link.png", "page.pub"}));
}

// `name` serves the shell's kill and the test's name, `number` the status expected from wait.
struct EndingSignal {
    const char* name;
    int number;
};

void PrintTo(const EndingSignal& s, std::ostream* os) { *os << "SIG" << s.name; }

class ThumbnailSignal : public ::testing::TestWithParam<EndingSignal> {};

// The disk stalls in the flush of the program's own file, then in that of
// an output made empty beforehand; the signal comes once the file is there.
// The background job of sh ignores SIGINT and SIGQUIT, so neither is sent.
TEST_P(ThumbnailSignal, EndsTheProgramLeavingNoFileOfItsOwnAndAnEmptyOutputEmpty) {
    const EndingSignal sig = GetParam();
    const struct {
        // `stalled` is the pattern of the file whose flush hangs, and `there` the shell condition
        // that tells the file has appeared. An output made beforehand exists from the start, so
        // its stage waits for a size above zero instead.
        const char* stalled;
        bool output_made_empty;
        const char* there;
    } stages[] = {
        {"*/.pixshift-*", false, "ls -A | grep -q '^[.]pixshift-'"},
        {"*/service.png", true, "[ -s service.png ]"},
    };
    for (const auto& stage : stages) {
        SCOPED_TRACE(stage.stalled);
        TempDir d;
        ASSERT_TRUE(write_file(d / "noise.mac", macpaint(make_noise(576, 720, 4), false)));
        if (stage.output_made_empty) {
            ASSERT_TRUE(write_file(d / "service.png", std::string()));
        }
        // Starts the program in the background, polls until the file is there, sends the signal
        // and prints the status from wait. The kill -0 test ends the loop if the program exits
        // early; its own status is then printed and the comparison fails.
        const std::string script = std::string("\"$@\" & job=$!; until ") + stage.there +
                                   " || ! kill -0 $job 2>/dev/null; do sleep 0.01; done; kill -" + sig.name +
                                   " $job; wait $job; echo $?";
        // The second "sh" becomes $0, so the words added below start at $1 and "$@" is exactly the
        // command. timeout bounds a program that ignores the signal while stalled.
        std::vector<std::string> argv = {"timeout", "60", "sh", "-c", script, "sh"};
        for (const std::string& word :
             on_failing_disk(stage.stalled, "PIXSHIFT_STALLED=1", {"-s", "128", "noise.mac", "service.png"}))
            argv.push_back(word);
        const RunResult r = run_process(argv, d.path);
        // A shell reports a process ended by a signal as 128 plus its number, 143 for SIGTERM. A
        // program that caught the signal and exited with an ordinary status such as 1 would fail
        // here.
        EXPECT_EQ(r.out, std::to_string(128 + sig.number) + "\n") << r.err;
        if (stage.output_made_empty) {
            EXPECT_EQ(read_file(d / "service.png").size(), 0u) << "the output is partly written";
            EXPECT_EQ(list_dir(d.path), (std::vector<std::string>{"noise.mac", "service.png"}));
        } else {
            // Neither the program's own file nor a service.png may remain.
            EXPECT_EQ(list_dir(d.path), std::vector<std::string>{"noise.mac"});
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, ThumbnailSignal,
                         ::testing::Values(EndingSignal{"TERM", SIGTERM}, EndingSignal{"HUP", SIGHUP},
                                           EndingSignal{"ALRM", SIGALRM}, EndingSignal{"USR1", SIGUSR1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ThumbnailCommandLine, IsSizeInputOutputAndNothingElse) {
    TempDir d;
    ASSERT_TRUE(write_file(d / "page.pub", sample("sample_page.pub")));
    // Covers missing and surplus arguments, the sizes 0, 65536 and -1, a number with a letter
    // after it, and the option in the wrong case.
    const std::vector<std::vector<std::string>> wrong = {
        {},
        {"page.pub", "out.png"},
        {"-s", "128", "page.pub"},
        {"-s", "0", "page.pub", "out.png"},
        {"-s", "65536", "page.pub", "out.png"},
        {"-s", "12x", "page.pub", "out.png"},
        {"-s", "-1", "page.pub", "out.png"},
        {"-S", "128", "page.pub", "out.png"},
        {"-s", "128", "page.pub", "out.png", "more"},
    };
    for (const auto& args : wrong) {
        std::vector<std::string> argv = {thumbnailer()};
        argv.insert(argv.end(), args.begin(), args.end());
        RunResult r = run_process(argv, d.path);
        // Status 2 sets a wrong command line apart from the 1 given for files that cannot be read
        // or written.
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
        EXPECT_EQ(r.err, "usage: pixshift-thumbnailer -s SIZE INPUT OUTPUT\n");
    }
    EXPECT_EQ(list_dir(d.path), std::vector<std::string>{"page.pub"});
}

}  // namespace
