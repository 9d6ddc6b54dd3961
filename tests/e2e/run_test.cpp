// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The whole program, run as a user runs it: the binary in a temporary
// directory, its standard output, error stream, exit status and the files it
// leaves behind.
#include <sys/stat.h>
#include <unistd.h>

#include "support/process.h"
#include "support/program_under_test.h"
#include "support/support.h"

namespace {

// Builds the three lines the program prints for one converted picture. Most tests compare the
// whole output with these lines, so a changed word or line break in the program is changed here
// once. The Naming test also leans on the layout, because it finds the names by the " file:" that
// ends the first line.
std::string conversion_report(const std::string& size, const std::string& from, const std::string& to,
                              const std::string& natural) {
    return "First Publisher " + size + " file:\n" + from + " to " + to + "\n\"Natural\" picture size is " +
           natural + " inches.\n";
}

// Makes the 8 bytes of a plain ART header with no lines after it. Width and height go in low byte
// first: 40000, which is 0x9C40, becomes 0x40, 0x9C. Callers append the line bytes themselves or
// leave them out to get a picture that breaks off.
Bytes art_header_only(std::uint16_t width, std::uint16_t height) {
    return {0, 0, static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8), 0, 0,
            static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(height >> 8)};
}

// The densities go into the file's own header, unlike those typed as /x and /y. A 0 stands for a
// density that is not given, which the program then has to fill in from elsewhere.
Bytes packed_with_densities(int width, int height, std::uint16_t x, std::uint16_t y) {
    return art_packed(make_test_picture(width, height), x, y);
}

// The pixels of a WPG file as GraphicsMagick decodes them.
Bitmap decoded_wpg(const std::string& path) {
    // The check is an EXPECT because an ASSERT can't be used in a function that returns a value.
    // After a failed decode the caller still goes on and compares what is in the bitmap, so one
    // broken file can show up as two failures.
    Bitmap b;
    std::string why;
    EXPECT_TRUE(decode_with("gm convert WPG:{} pbm:-", path, b, &why)) << path << ": " << why;
    return b;
}

TEST(Run, ConvertsOnePictureNamedWithoutExtension) {
    TempDir d;
    write_file(d / "PIC.ART", art_plain(make_test_picture(100, 50)));
    RunResult r = run_pixshift(d.path, {"PIC"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, banner_line + "\n" + conversion_report("100x50", "PIC.ART", "PIC.WPG", "1.388W x 0.694H") +
                         conversions_completed(1));
    EXPECT_EQ(list_dir(d.path), (std::vector<std::string>{"PIC.ART", "PIC.WPG"}));
}

// Puts all five kinds of input through one run, so that state left over from one reader would
// spoil the next picture. The outputs are compared as decoded pixels, which leaves the coding of
// the WPG file free to change.
TEST(Run, EveryInputKindConvertsToTheRightPixels) {
    REQUIRE_TOOL("gm");
    TempDir d;
    Bitmap page = make_test_picture(576, 720);
    Bitmap art = make_test_picture(203, 37);
    write_file(d / "plain.art", art_plain(art));
    write_file(d / "packed.art", art_packed(art, 0, 0));
    write_file(d / "bare.mac", macpaint(page, false));
    write_file(d / "wrapped.mac", macpaint(page, true));
    write_file(d / "page.pub", pub_page(page));
    RunResult r = run_pixshift(d.path, {"*.*"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find(conversions_completed(5)), std::string::npos) << r.out;
    EXPECT_EQ(decoded_wpg(d / "plain.wpg"), art);
    // A packed ART picture comes out in whole bytes: 203 pixels need 26 bytes a line, which makes
    // 208. The plain file of the same picture keeps its 203.
    EXPECT_EQ(decoded_wpg(d / "packed.wpg"), resized(art, 208, 37));
    for (const char* name : {"bare.wpg", "wrapped.wpg", "page.wpg"}) EXPECT_EQ(decoded_wpg(d / name), page) << name;
}

// The width of 41 leaves one pixel in the sixth byte of a line, so the test also sees whether
// turning the bits over disturbs the picture's edge. The MacPaint page checks the switch on a
// second reader.
TEST(Run, ReverseVideoSwapsBlackAndWhite) {
    REQUIRE_TOOL("gm");
    TempDir d;
    Bitmap art = make_test_picture(41, 9);
    write_file(d / "A.ART", art_plain(art));
    write_file(d / "B.MAC", macpaint(make_test_picture(576, 720), false));
    ASSERT_EQ(run_pixshift(d.path, {"*.*", "/v"}).status, 0);
    EXPECT_EQ(decoded_wpg(d / "A.WPG"), inverted(art));
    EXPECT_EQ(decoded_wpg(d / "B.WPG"), inverted(make_test_picture(576, 720)));
}

// The switches are added after the picture's name, and `natural` is the size the report must then
// show for a page of 576 x 720.
struct DensityCase {
    std::vector<std::string> switches;
    const char* natural;
};

// The size is pixels divided by density, cut to three decimals: 576 / 300 = 1.920 and 576 / 7 =
// 82.2857, printed as 82.285. A density typed for one direction serves for both, so /x300 and
// /y300 alone give the same result as the pair.
TEST(Run, NaturalSizeOfAPageAtTypedDensities) {
    TempDir d;
    write_file(d / "PAGE.MAC", macpaint(make_solid(576, 720, false), false));
    const DensityCase cases[] = {
        {{}, "8.000W x 10.000H"},
        {{"/x300", "/y300"}, "1.920W x 2.400H"},
        {{"/y300"}, "1.920W x 2.400H"},
        {{"/x300"}, "1.920W x 2.400H"},
        {{"/x7"}, "82.285W x 102.857H"},
        {{"/x65536"}, "8.000W x 10.000H"},  // wraps to 0: not given
    };
    // All cases share one directory, so from the second case on PAGE.WPG already exists. An
    // earlier WPG output is replaced without a message.
    for (const auto& c : cases) {
        std::vector<std::string> args = {"PAGE.MAC"};
        args.insert(args.end(), c.switches.begin(), c.switches.end());
        RunResult r = run_pixshift(d.path, args);
        EXPECT_EQ(r.out, banner_line + "\n" + conversion_report("576x720", "PAGE.MAC", "PAGE.WPG", c.natural) +
                             conversions_completed(1))
            << (c.switches.empty() ? "" : c.switches[0]);
    }
}

// Four files in one run, each with other densities. A2 has none and must fall back to 72, giving
// 144 / 72 = 2.000; if the 300 of A1 were carried over, it would print 0.480. A4 lacks only the
// vertical density and takes its horizontal one, 300 / 300 = 1.000.
TEST(Run, EachFileSettlesItsOwnDensities) {
    TempDir d;
    write_file(d / "A1.ART", packed_with_densities(600, 300, 300, 300));
    write_file(d / "A2.ART", art_plain(make_test_picture(144, 72)));
    write_file(d / "A3.ART", packed_with_densities(600, 300, 300, 150));
    write_file(d / "A4.ART", packed_with_densities(600, 300, 300, 0));
    RunResult r = run_pixshift(d.path, {"*.ART"});
    EXPECT_EQ(r.out, banner_line + "\n" + conversion_report("600x300", "A1.ART", "A1.WPG", "2.000W x 1.000H") +
                         conversion_report("144x72", "A2.ART", "A2.WPG", "2.000W x 1.000H") +
                         conversion_report("600x300", "A3.ART", "A3.WPG", "2.000W x 2.000H") +
                         conversion_report("600x300", "A4.ART", "A4.WPG", "2.000W x 1.000H") +
                         conversions_completed(4));
    // A typed density goes before the file's own, direction by direction: A1 becomes 600 / 100 =
    // 6.000 wide but keeps 300 / 300 = 1.000 high. The typed value is in place before a missing
    // one is filled in, so A4 gets 300 / 100 = 3.000 high and not the 1.000 of the first run.
    RunResult x100 = run_pixshift(d.path, {"*.ART", "/x100"});
    EXPECT_EQ(x100.out, banner_line + "\n" + conversion_report("600x300", "A1.ART", "A1.WPG", "6.000W x 1.000H") +
                            conversion_report("144x72", "A2.ART", "A2.WPG", "1.440W x 0.720H") +
                            conversion_report("600x300", "A3.ART", "A3.WPG", "6.000W x 2.000H") +
                            conversion_report("600x300", "A4.ART", "A4.WPG", "6.000W x 3.000H") +
                            conversions_completed(4));
}

// A width of 40000 prints as 40000 - 65536 = -25536, while the natural size still uses the
// unsigned value, 40000 / 72 = 555.555. The packed width of 100 grows to 13 bytes, 104 pixels, and
// the report shows the grown width in both places.
TEST(Run, SizesPrintAsSigned16BitAndPackedWidthsRoundUp) {
    TempDir d;
    Bytes wide = art_header_only(40000, 1);
    // One line of 40000 pixels is 5000 bytes. Without them the run would end with an error about
    // the image data before the closing count.
    wide.resize(wide.size() + 5000, 0xFF);
    write_file(d / "WIDE.ART", wide);
    write_file(d / "PACKED.ART", packed_with_densities(100, 3, 0, 0));
    RunResult r = run_pixshift(d.path, {"*.ART"});
    EXPECT_EQ(r.out, banner_line + "\n" + conversion_report("104x3", "PACKED.ART", "PACKED.WPG", "1.444W x 0.041H") +
                         conversion_report("-25536x1", "WIDE.ART", "WIDE.WPG", "555.555W x 0.013H") +
                         conversions_completed(2));
}

// One run of the Naming test. `expected_files` holds the names as they are on disk, case included,
// whereas `shown` holds them as the program prints them, in capitals.
struct NamingRun {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> inputs;
    std::vector<std::string> expected_files;  // every file afterwards, sorted
    std::string shown;                        // "FROM to TO" lines
};

// GoogleTest finds this by overload and uses it in its messages; without it a failed case would be
// shown as raw bytes.
void PrintTo(const NamingRun& c, std::ostream* os) { *os << c.name; }

// Has no members, so cases share nothing; each makes its own directory in the test body.
class Naming : public ::testing::TestWithParam<NamingRun> {};

// Runs the program on the case's inputs and checks two things separately: which files exist
// afterwards and which names the report gave. Both are needed because a name can be printed in
// another case than it is written.
TEST_P(Naming, OutputNamesAndMessages) {
    SKIP_WHERE_NOT_APPLICABLE();
    const NamingRun& c = GetParam();
    TempDir d;
    // Made for every case, also those that don't use it, which is why "out" stands in every
    // expected list.
    mkdir((d / "out").c_str(), 0777);
    for (const auto& input : c.inputs) {
        // Only names ending in ART or art get a real picture; the others get a short text that the
        // program must pass over. The length test comes first so that `size() - 3` can't wrap
        // below zero.
        bool is_art = input.size() > 4 && (input.substr(input.size() - 3) == "ART" || input.substr(input.size() - 3) == "art");
        write_file(d / input, is_art ? art_plain(make_test_picture(16, 4)) : Bytes{'h', 'i', '\n'});
    }
    RunResult r = run_pixshift(d.path, c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<std::string> files = list_dir(d.path);
    for (const auto& f : list_dir(d / "out")) files.push_back("out/" + f);
    // Sorting is by byte value, so capitals come before small letters and "out.wpg" before
    // "out/PIC1.WPG". New entries in `expected_files` must keep to this order.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, c.expected_files);
    std::string shown;
    // Each report's first line ends in " file:" and a line break, 7 characters in all. Stepping
    // over them leads to the start of the "FROM to TO" line, which is copied up to its end. The
    // next search starts from there, so each report is taken once.
    for (size_t at = 0; (at = r.out.find(" file:\n", at)) != std::string::npos;) {
        at += 7;
        shown += r.out.substr(at, r.out.find('\n', at) - at) + "\n";
    }
    EXPECT_EQ(shown, c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Naming,
    ::testing::Values(
        NamingRun{"typed_tif", {"PIC", "OUT.TIF"}, {"PIC.ART"}, {"OUT.TIF", "PIC.ART", "out"}, "PIC.ART to OUT.TIF\n"},
        NamingRun{"typed_case_kept", {"PIC", "out.Tif"}, {"PIC.ART"}, {"PIC.ART", "out", "out.Tif"}, "PIC.ART to OUT.TIF\n"},
        NamingRun{"unknown_extension", {"PIC", "OUT.XYZ"}, {"PIC.ART"}, {"OUT.XYZ", "PIC.ART", "out"}, "PIC.ART to OUT.XYZ\n"},
        NamingRun{"four_letter_extension", {"PIC", "OUT.TIFF"}, {"PIC.ART"}, {"OUT.TIF", "PIC.ART", "out"}, "PIC.ART to OUT.TIF\n"},
        NamingRun{"forced_replaces_typed", {"PIC", "OUT.TIF", "/fp"}, {"PIC.ART"}, {"OUT.PCX", "PIC.ART", "out"}, "PIC.ART to OUT.PCX\n"},
        NamingRun{"lower_case_input", {"pic"}, {"pic.art"}, {"out", "pic.art", "pic.wpg"}, "PIC.ART to PIC.WPG\n"},
        NamingRun{"case_blind_match", {"pic.art"}, {"PIC.ART"}, {"PIC.ART", "PIC.WPG", "out"}, "PIC.ART to PIC.WPG\n"},
        NamingRun{"directory_with_backslash", {"*.ART", "out\\"}, {"PIC1.ART", "PIC2.ART"},
                  {"PIC1.ART", "PIC2.ART", "out", "out/PIC1.WPG", "out/PIC2.WPG"},
                  "PIC1.ART to OUT\\PIC1.WPG\nPIC2.ART to OUT\\PIC2.WPG\n"},
        NamingRun{"directory_without_separator", {"PIC1", "out"}, {"PIC1.ART"}, {"PIC1.ART", "out", "out.wpg"},
                  "PIC1.ART to OUT.WPG\n"},
        NamingRun{"wildcard_tif", {"*.ART", "*.TIF"}, {"PIC1.ART", "PIC2.ART"},
                  {"PIC1.ART", "PIC1.TIF", "PIC2.ART", "PIC2.TIF", "out"}, "PIC1.ART to PIC1.TIF\nPIC2.ART to PIC2.TIF\n"},
        NamingRun{"star_dot_star", {"*.ART", "*.*"}, {"PIC1.ART", "PIC2.ART"},
                  {"PIC1.ART", "PIC1.WPG", "PIC2.ART", "PIC2.WPG", "out"}, "PIC1.ART to PIC1.WPG\nPIC2.ART to PIC2.WPG\n"},
        NamingRun{"first_name_then_own_names", {"*.ART", "out/NEW.TIF"}, {"PIC1.ART", "PIC2.ART", "PIC3.ART"},
                  {"PIC1.ART", "PIC2.ART", "PIC3.ART", "out", "out/NEW.TIF", "out/PIC2.TIF", "out/PIC3.TIF"},
                  "PIC1.ART to OUT/NEW.TIF\nPIC2.ART to OUT/PIC2.TIF\nPIC3.ART to OUT/PIC3.TIF\n"},
        NamingRun{"lone_dot", {"PIC", "."}, {"PIC.ART"}, {".WPG", "PIC.ART", "out"}, "PIC.ART to .WPG\n"},
        NamingRun{"foreign_files_skipped", {"*.*"}, {"README.TXT", "PIC.ART", "NOTES"},
                  {"NOTES", "PIC.ART", "PIC.WPG", "README.TXT", "out"}, "PIC.ART to PIC.WPG\n"},
        NamingRun{"forced_gif_for_all", {"*", "/fg"}, {"a.art", "B.ART"}, {"B.ART", "B.GIF", "a.art", "a.gif", "out"},
                  "B.ART to B.GIF\nA.ART to A.GIF\n"},
        NamingRun{"new_files_not_matched", {"*", "*.art0"}, {"A.ART"}, {"A.ART", "A.art", "out"}, "A.ART to A.ART\n"},
        NamingRun{"hidden_files_not_matched", {"*"}, {".hidden.art", "V.ART"}, {".hidden.art", "V.ART", "V.WPG", "out"},
                  "V.ART to V.WPG\n"},
        NamingRun{"hidden_files_by_dot_pattern", {".*"}, {".hidden.art", "V.ART"},
                  {".hidden.art", ".hidden.wpg", "V.ART", "out"}, ".HIDDEN.ART to .HIDDEN.WPG\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A name that matches no file, a switch without any name and a directory that doesn't exist are
// all treated alike: a count of 0, status 0 and no error line.
TEST(Run, NothingToConvert) {
    TempDir d;
    // The first element is spelled out because it gives the whole list its type; the bare braces
    // after it could not.
    for (std::vector<std::string> args : {std::vector<std::string>{"NONE"}, {"/v"}, {"nodir/*.ART"}}) {
        RunResult r = run_pixshift(d.path, args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, banner_line + "\n" + conversions_completed(0));
        EXPECT_EQ(r.err, "");
    }
    EXPECT_TRUE(list_dir(d.path).empty());
}

// A and B mix the halves of the two known signatures, 00 00 and FF FF, so both bytes have to be
// compared. C shows that two bytes are enough to call a file foreign, while a file of fewer bytes
// is a fatal error in the Fatal cases.
TEST(Run, UnknownSignaturesAreSkippedSilently) {
    TempDir d;
    write_file(d / "A.ART", Bytes{0x00, 0xFF, 1, 2, 3, 4, 5, 6});
    write_file(d / "B.ART", Bytes{0xFF, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    write_file(d / "C.ART", Bytes{0x12, 0x34});
    write_file(d / "D.ART", art_plain(make_test_picture(8, 8)));
    RunResult r = run_pixshift(d.path, {"*.ART"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, banner_line + "\n" + conversion_report("8x8", "D.ART", "D.WPG", "0.111W x 0.111H") +
                         conversions_completed(1));
    EXPECT_EQ(list_dir(d.path), (std::vector<std::string>{"A.ART", "B.ART", "C.ART", "D.ART", "D.WPG"}));
}

// A header of edges whose left one is not 0, as First Publisher writes some
// pictures, is read when the file holds exactly its lines or one line more,
// and gives the same file as the picture with a plain header; at any other
// length it is a foreign file.
TEST(Run, LeftEdgeArtIsReadAtTheLengthOfItsLines) {
    const Bitmap picture = make_test_picture(37, 11);  // 5 bytes a line, 6 in the file
    TempDir plain_run;
    write_file(plain_run / "P.ART", art_plain(picture));
    // The reference must be written with the same /fn as the runs below, since the PNG files are
    // compared byte for byte.
    ASSERT_EQ(run_pixshift(plain_run.path, {"P.ART", "/fn"}).status, 0);
    const Bytes plain_png = read_file(plain_run / "P.PNG");
    const Bytes left_edge = art_left_edge(picture, 212, 40);
    struct Case {
        const char* name;
        Bytes file;
        bool converted;
    } cases[] = {
        {"exact", left_edge, true},
        {"one line more", left_edge + repeated(6, 0x5A), true},
        {"one byte short", Bytes(left_edge.begin(), left_edge.end() - 1), false},
        {"one byte more", left_edge + repeated(1, 0), false},
        {"two lines more", left_edge + repeated(12, 0), false},
    };
    // Each case gets a fresh directory, so an A.PNG found there can only come from its own run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        write_file(d / "A.ART", c.file);
        RunResult r = run_pixshift(d.path, {"A.ART", "/fn"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        // A file of the wrong length must leave no trace: no error line, a count of 0 and no
        // output file, not even an empty one.
        if (!c.converted) {
            EXPECT_EQ(r.out, banner_line + "\n" + conversions_completed(0));
            EXPECT_EQ(list_dir(d.path), std::vector<std::string>{"A.ART"});
            continue;
        }
        EXPECT_EQ(r.out, banner_line + "\n" + conversion_report("37x11", "A.ART", "A.PNG", "0.513W x 0.152H") +
                             conversions_completed(1));
        // Compared inside EXPECT_TRUE, so that a failure doesn't print both files as lists of
        // bytes.
        EXPECT_TRUE(read_file(d / "A.PNG") == plain_png);
    }
}

// The 100 bytes of A.MAC are fewer than the 512 of a MacPaint header. Such a file gets an error
// line, but the run goes on to B.MAC and ends with status 0; a cut header in an ART file ends the
// run with status 1 instead.
TEST(Run, UnreadableMacIsReportedAndSkipped) {
    TempDir d;
    write_file(d / "A.MAC", Bytes(100, 0));
    write_file(d / "B.MAC", macpaint(make_solid(576, 720, true), false));
    RunResult r = run_pixshift(d.path, {"*.MAC"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Error #8103: Can't read: A.MAC\n");
    EXPECT_EQ(r.out, banner_line + "\n" + conversion_report("576x720", "B.MAC", "B.WPG", "8.000W x 10.000H") +
                         conversions_completed(1));
    EXPECT_FALSE(file_exists(d / "A.WPG"));
}

// The extension PUB alone doesn't settle the kind of a file. Only the first header byte is
// changed, so the page behind it must still decode to the same pixels.
TEST(Run, PubWithoutItsSignatureIsReadAsMac) {
    REQUIRE_TOOL("gm");
    TempDir d;
    Bitmap page = make_test_picture(576, 720);
    Bytes not_pub = macpaint(page, false);
    not_pub[0] = 0xAA;  // AA 00 ...: not the PUB signature
    write_file(d / "P.PUB", not_pub);
    ASSERT_EQ(run_pixshift(d.path, {"P.PUB"}).status, 0);
    EXPECT_EQ(decoded_wpg(d / "P.WPG"), page);
}

// Unlike a plain ART file, which ends the run when a line is cut, MacPaint and packed ART files
// that stop early are completed and counted as converted.
TEST(Run, TruncatedPicturesFinishInTheInputsWhite) {
    REQUIRE_TOOL("gm");
    TempDir d;
    Bitmap page = make_noise(576, 720, 7);
    Bytes mac = macpaint(page, false);
    // Keep the header and about 100 coded lines.
    std::size_t keep = 512;
    // Packed lines differ in length, so the place to cut is found by packing the first 100 lines
    // and adding up their sizes.
    for (int y = 0; y < 100; ++y) keep += packbits(pack_row(page, y, true, 0)).size();
    mac.resize(keep);
    write_file(d / "CUT.MAC", mac);
    Bitmap art = make_noise(64, 40, 3);
    Bytes packed = art_packed(art, 0, 0);
    // Keeps the 12 header bytes and 200 bytes of lines. A line of 64 pixels is 8 bytes before
    // packing and noise hardly shrinks, so the file ends well before its 40 lines are complete.
    packed.resize(12 + 20 * 10);
    write_file(d / "CUT.ART", packed);
    RunResult r = run_pixshift(d.path, {"CUT.*"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(conversions_completed(2)), std::string::npos);
    // Both inputs write to CUT.WPG. CUT.ART is converted first and CUT.MAC second, so what remains
    // is the MacPaint page. Renaming the inputs could change which picture is checked here.
    Bitmap mac_out = decoded_wpg(d / "CUT.WPG");
    ASSERT_EQ(mac_out.height, 720);
    for (int y = 100; y < 720; ++y)
        for (int x = 0; x < 576; ++x) ASSERT_EQ(mac_out.at(x, y), 1) << "line " << y << " of the page";
    for (int x = 0; x < 576; ++x) ASSERT_EQ(mac_out.at(x, 0), page.at(x, 0));
}

// What a fatal file leaves under its output's name.
enum class Left { Nothing, EmptyFile, SomeBytes };

// One input that ends the run. `file_name` needs a stem of one letter, because the test builds the
// output's name from the first character, and it must sort before ZZ.ART.
struct FatalCase {
    const char* name;
    Bytes file;
    const char* file_name;
    std::string error;
    Left left;
};

// Keeps the input bytes out of GoogleTest's messages and shows the case by its name.
void PrintTo(const FatalCase& c, std::ostream* os) { *os << c.name; }

class Fatal : public ::testing::TestWithParam<FatalCase> {};

// ZZ.ART is a good picture that comes after the fatal one, so a ZZ.WPG would show that the run
// went on. The closing count must be missing too, since the run ends before it is printed.
TEST_P(Fatal, ReportsEndsWithStatusOneAndKeepsWhatWasWritten) {
    const FatalCase& c = GetParam();
    TempDir d;
    write_file(d / c.file_name, c.file);
    write_file(d / "ZZ.ART", art_plain(make_test_picture(8, 8)));
    RunResult r = run_pixshift(d.path, {"*.ART"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.error);
    EXPECT_EQ(r.out.find("completed"), std::string::npos) << r.out;
    EXPECT_FALSE(file_exists(d / "ZZ.WPG")) << "the run must end at the fatal file";
    const std::string output = d / (std::string(c.file_name).substr(0, 1) + ".WPG");
    EXPECT_EQ(file_exists(output), c.left != Left::Nothing);
    // The content is looked at only where a file is expected, to tell an output that was just
    // created from one that already received data.
    if (c.left != Left::Nothing) {
        EXPECT_EQ(read_file(output).empty(), c.left == Left::EmptyFile);
    }
}

// The full file has 8 header bytes and 10 lines of 2 bytes, 28 in all. Cut to 25 it holds eight
// whole lines and one byte of the ninth, so the error comes after lines have been converted.
Bytes cut_plain() {
    Bytes b = art_plain(make_test_picture(16, 10));
    b.resize(b.size() - 3);
    return b;
}

// The cases follow the order of work. A file too short for its signature or header, such as 5
// bytes of 8 or 11 of 12, fails before an output exists. A width of 0 is refused once the output
// has been created, and a cut line is met only after data has been written.
INSTANTIATE_TEST_SUITE_P(
    Cases, Fatal,
    ::testing::Values(
        FatalCase{"one_byte", {0x00}, "A.ART", "Error #8103: Can't read header of: A.ART\n", Left::Nothing},
        FatalCase{"empty", {}, "A.ART", "Error #8103: Can't read header of: A.ART\n", Left::Nothing},
        FatalCase{"plain_header_short", {0, 0, 1, 2, 3}, "A.ART", "Error #8103: Can't read header of: A.ART\n",
                  Left::Nothing},
        FatalCase{"packed_header_short", {0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "A.ART",
                  "Error #8103: Can't read header of: A.ART\n", Left::Nothing},
        FatalCase{"plain_line_cut", cut_plain(), "A.ART", "Error #8103: Can't read image data: A.ART\n",
                  Left::SomeBytes},
        // Nothing is written before a width of 0 is refused.
        FatalCase{"width_zero", art_header_only(0, 5), "A.ART", "Error #8101: Not enough memory available!\n",
                  Left::EmptyFile}),
    [](const auto& info) { return std::string(info.param.name); });

// Whether `part` is the beginning of the longer `whole` but for the bytes of
// one record length (four at most), which a file cut short never has filled in.
bool begins_but_for_a_length(const Bytes& part, const Bytes& whole) {
    // Equal length fails as well, because a cut file must really be shorter than the one it is
    // compared with.
    if (part.size() >= whole.size()) return false;
    std::vector<std::size_t> differing;
    for (std::size_t i = 0; i < part.size(); ++i)
        if (part[i] != whole[i]) differing.push_back(i);
    // The offsets were collected in rising order, so the first and last span all differences.
    // Offsets 30 and 33 pass, as they fit in one field of four bytes; 30 and 34 do not, and
    // neither do two separate fields.
    return differing.empty() || differing.back() - differing.front() < 4;
}

TEST(Run, CutLineKeepsTheLinesBefore) {
    TempDir d;
    // 16 x 10 plain: 8 header bytes, then 2 bytes a line, 28 in all.
    const Bitmap picture = make_test_picture(16, 10);
    // The same picture for eight lines, with every pixel of the last two turned over. It serves to
    // show whether anything of the cut ninth line gets into the output.
    Bitmap other_end = picture;
    for (int y = 8; y < 10; ++y)
        for (int x = 0; x < 16; ++x) other_end.at(x, y) ^= 1;
    // Writes the first `length` bytes of the picture as A.ART, runs the program and returns the
    // WPG file's bytes. Every call reuses the same two names, so the result has to be read before
    // the next call replaces it.
    auto output_of = [&](const Bitmap& b, std::size_t length, int status) {
        Bytes art = art_plain(b);
        art.resize(length);
        write_file(d / "A.ART", art);
        RunResult r = run_pixshift(d.path, {"A"});
        EXPECT_EQ(r.status, status) << length << " bytes: " << r.err;
        return read_file(d / "A.WPG");
    };
    // After the 8 header bytes, 25 bytes leave eight lines and one byte, and 23 bytes leave seven
    // lines and one byte.
    const Bytes whole = output_of(picture, 28, 0);
    const Bytes cut_in_ninth = output_of(picture, 25, 1);
    const Bytes cut_in_eighth = output_of(picture, 23, 1);
    // The bitmap record is never closed: the file is the whole one's beginning
    // up to the eighth line, and nothing of the ninth or later is in it.
    EXPECT_TRUE(begins_but_for_a_length(cut_in_ninth, whole));
    // The output cut in the eighth line must be shorter than the one cut in the ninth, so each
    // whole line read before the cut adds to the file.
    EXPECT_TRUE(begins_but_for_a_length(cut_in_eighth, cut_in_ninth));
    // The last byte kept here belongs to the turned-over ninth line. Equal outputs prove that a
    // line read only in part is dropped and not written as far as it goes.
    EXPECT_EQ(output_of(other_end, 25, 1), cut_in_ninth);
}

// Both streams go to one file, where their order can be seen. Standard output is normally buffered
// when it goes to a file and the error stream is not, so the error about B.MAC would come first
// unless the earlier report is flushed before it. The pattern is quoted so that the program
// expands it and not the shell.
TEST(Run, ErrorLinesFollowTheOutputPrintedBeforeThem) {
    TempDir d;
    write_file(d / "A.ART", art_plain(make_test_picture(8, 8)));
    write_file(d / "B.MAC", Bytes(10, 0));
    write_file(d / "C.ART", art_plain(make_test_picture(8, 8)));
    RunResult r = run_shell(program_for_shell() + " '*.*' > log 2>&1", d.path);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(unix_line_ends(read_text(d / "log")), banner_line + "\n" +
                                        conversion_report("8x8", "A.ART", "A.WPG", "0.111W x 0.111H") +
                                        "Error #8103: Can't read: B.MAC\n" +
                                        conversion_report("8x8", "C.ART", "C.WPG", "0.111W x 0.111H") +
                                        conversions_completed(2));
}

// With two names the second is the output, so an expanded wildcard turns B.MAC into a target. The
// program refuses because a picture is already there, which counts as no conversion but still
// gives status 0.
TEST(Run, ShellExpandedWildcardNeverOverwritesTheSecondPicture) {
    TempDir d;
    Bytes a = art_plain(make_test_picture(16, 4));
    Bytes b = macpaint(make_test_picture(576, 720), false);
    write_file(d / "A.ART", a);
    write_file(d / "B.MAC", b);
    // What an unquoted "pixshift *.*" becomes after the shell's expansion.
    RunResult r = run_pixshift(d.path, {"A.ART", "B.MAC"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Error #8105: Output would replace a picture: B.MAC\n");
    EXPECT_EQ(r.out, banner_line + "\n" + conversions_completed(0));
    EXPECT_EQ(read_file(d / "B.MAC"), b);
    EXPECT_EQ(read_file(d / "A.ART"), a);
    // A picture name that is not taken yet is written as asked.
    RunResult fresh = run_pixshift(d.path, {"A.ART", "NEW.PUB"});
    // The extension PUB is no reason to refuse by itself; what counts is whether a picture already
    // has the name.
    EXPECT_EQ(fresh.status, 0);
    EXPECT_EQ(fresh.err, "");
    EXPECT_TRUE(file_exists(d / "NEW.PUB"));
}

// /dev/full can be opened but fails every write with error 28, no space left. With a height of 0
// the output is so small that it waits in the stream's buffer, and the failure shows only when the
// file is closed. An unchecked close would report a success here.
TEST(Run, TailLostAtCloseIsAFailedTrailer) {
    TempDir d;
    write_file(d / "E.ART", art_header_only(16, 0));
    ASSERT_EQ(symlink("/dev/full", (d / "E.WPG").c_str()), 0);
    RunResult r = run_pixshift(d.path, {"E"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error #28: Can't write trailer: E.WPG\n");
    EXPECT_EQ(read_file(d / "E.ART"), art_header_only(16, 0));
}

}  // namespace
