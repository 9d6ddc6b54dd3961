// End-to-end tests of --help, /? and --version: the exact screens, the pager
// answering keys from standard input, and the exit status.
#include <string>
#include <vector>

#include "support/support.h"

namespace {

// Ends after its own newline. The empty line that follows it in help, conversion and error runs is
// added where each test builds its expected text, because --version prints this line without one.
const std::string banner_line = "PFS:FP PIXSHIFT Image Translator: V2.1 ... by the PIXSHIFT developers\n";
// Every page already ends in a newline, so the leading newline here leaves an empty line above the
// prompt. The first carriage return goes back to the start of the prompt, the blanks overwrite it,
// and the second return lets the next page start in the first column.
const std::string prompt_and_erase = "\nMore Help? [Y]/N: \r                 \r";

// The five pages of the help screen, as printed.
const std::vector<std::string> help_pages = {
    "Usage: PIXSHIFT fname1 [fname2] [options] ...\n"
    "where: fname1.ART ... PFS: First Publisher ART input file\n"
    "   or  fname1.MAC ... PFS: First Publisher MAC input file\n"
    "   or  fname1.PUB ... PFS: First Publisher PUB input file (graphic only)\n"
    "       fname2.WPG ... Word Perfect 5 WPG output file (default: fname1.WPG)\n"
    "   or  fname2.TIF ... Aldus/Microsoft TIFF format output file\n"
    "   or  fname2.BIT ... Lotus Manuscript BIT output file\n"
    "   or  fname2.IMG ... GEM IMG format output file\n"
    "   or  fname2.GIF ... CompuServe GIF format output file\n"
    "   or  fname2.PCX ... PC Paintbrush PCX format output file\n",

    "Command Line Options:\n"
    "       /xN        ... x density = N pixels-per-inch (default: 72)\n"
    "       /yN        ... y density = N lines-per-inch (default: per x)\n"
    "       /v         ... reverse video\n"
    "       /fw        ... force WPG (Word Perfect) output file\n"
    "       /ft        ... format TIFF output file -- Intel/IBM\n"
    "       /ft-1      ... format TIFF output file -- Motorola/Mac\n"
    "       /fb        ... option: force BIT (Lotus Manuscript) output file\n"
    "       /fr        ... option: force RLE (Lotus Manuscript) output file\n"
    "       /fi        ... option: force IMG (GEM) output file\n"
    "       /fg        ... option: force GIF (CompuServe) output file\n"
    "       /fp        ... option: force PCX (PC Paintbrush) output file\n",

    "PIXSHIFT is a translator from First Publisher ART, MAC & PUB image files\n"
    "to various word processor image file formats:\n\n"
    "To Word Perfect 5 WPG files (default, or fname2.WPG, or use /fw option)\n"
    "or Microsoft/Aldus TIFF files (fname2.TIF, or use /ft option),\n"
    "or Lotus Manuscript BIT/RLE files (fname2.BIT/RLE, or use /fb, /fr options),\n"
    "or GEM IMG files (fname2.IMG, or use /fi option),\n"
    "or CompuServe GIF files (fname2.GIF, or use /fg option),\n"
    "or PC Paintbrush PCX files (fname2.PCX, or use /fp option).\n",

    "PIXSHIFT is written and maintained by the PIXSHIFT developers.\n"
    "\nIt is free to use, copy and share.\n"
    "\nPlease report problems to the PIXSHIFT developers\n"
    "through the issue tracker of the PIXSHIFT project,\n"
    "with the command line and, if you can, the file that failed.\n",

    "PFS: First Publisher is a trademark of Software Publishing Corporation.\n"
    "Manuscript is a trademark of Lotus Development Corporation.\n"
    "WordPerfect is a registered trademark of WordPerfect Corporation.\n"
    "GEM is a trademark of Digital Research Inc.\n"
    "GIF is a service mark of CompuServe Incorporated.\n"
    "PC Paintbrush is a registered trademark of ZSoft Corporation.\n",
};

// What a help run prints when the pager shows `pages` pages: the banner, an
// empty line, the pages, and after each page but the last one shown the
// prompt and its erasure; the last page of all has no prompt after it.
std::string help_screen(std::size_t pages) {
    std::string s = banner_line + "\n";
    for (std::size_t i = 0; i < pages; ++i) {
        // The index is not range-checked, so `pages` must not exceed the number of entries in
        // help_pages.
        s += help_pages[i];
        // The test is against the size of help_pages, not against `pages`: a run stopped early
        // still ends with the prompt and its erasure. With five pages in the table, help_screen(1)
        // holds one prompt, help_screen(2) two, and help_screen(5) four.
        if (i + 1 < help_pages.size()) s += prompt_and_erase;
    }
    return s;
}

struct HelpRequest {
    const char* name;
    std::vector<std::string> args;
};

// Arguments count in the order they are given: valid switches and file names before the help
// option do not prevent the screen, and an unknown switch after it is never reported.
const HelpRequest help_requests[] = {
    {"no arguments", {}},
    {"--help", {"--help"}},
    {"/?", {"/?"}},
    {"--help after a file name", {"PIC.ART", "--help"}},
    {"/? after switches", {"/x300", "/v", "/?"}},
    {"--help before an unknown switch", {"--help", "/q"}},
};

}  // namespace

TEST(CliOptionsTest, HelpRequestsShowTheFirstPageAndStopAtN) {
    for (const auto& request : help_requests) {
        SCOPED_TRACE(request.name);
        TempDir dir;
        // A convertible picture has to be there, or the directory check at the end of the loop
        // would pass even if the run had tried to convert.
        ASSERT_TRUE(write_file(dir / "PIC.ART", art_plain(make_test_picture(20, 10))));
        RunResult r = run_pixshift(dir.path, request.args, "n");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, help_screen(1));
        EXPECT_EQ(r.err, "");
        // The help screen converts nothing, even with a matching file named.
        EXPECT_EQ(list_dir(dir.path), std::vector<std::string>{"PIC.ART"});
    }
}

// Each key answers one prompt, so the expected page count is one more than the number of accepting
// keys at the front of `keys`, up to the five pages there are.
TEST(CliOptionsTest, PagerAnswersFromStandardInput) {
    struct Case {
        const char* name;
        std::string keys;
        std::size_t pages;
    };
    // For "y\ry" the three keys bring up pages 2, 3 and 4, and the end of input stops the pager
    // there. In "yY\r\n" the carriage return and the line feed count as two separate answers,
    // which gives five pages. The extended keys need the explicit length, since a string built
    // from the bare literal would end at the zero byte; zero and the code after it make one
    // answer, so the y in "\0y" does not turn the page.
    const Case cases[] = {
        {"N", "N", 1},
        {"end of input", "", 1},
        {"y", "y", 2},
        {"Y then q", "Yq", 2},
        {"Enter as line feed", "\n", 2},
        {"Enter as carriage return", "\r", 2},
        {"y, Y", "yY", 3},
        {"y, Enter, y", "y\ry", 4},
        {"every page", "yY\r\n", 5},
        {"more keys than pages", "yyyyyyyy", 5},
        {"extended key whose second code is y", std::string("\0y", 2), 1},
        {"extended key after a page", std::string("y\0H", 3), 2},
    };
    for (const char* option : {"--help", "/?"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(option) + ", keys: " + c.name);
            TempDir dir;
            RunResult r = run_pixshift(dir.path, {option}, c.keys);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, help_screen(c.pages));
            EXPECT_EQ(r.err, "");
        }
    }
}

TEST(CliOptionsTest, VersionPrintsTheBannerLineAlone) {
    // The first of --version, --help or an unknown switch to be met decides the run, so what
    // follows --version has no effect. The row with OUT.TIF also shows that file names given
    // earlier are not converted.
    const std::vector<std::vector<std::string>> requests = {
        {"--version"},
        {"PIC.ART", "OUT.TIF", "--version"},
        {"--version", "/q"},
        {"--version", "--help"},
    };
    for (const auto& args : requests) {
        SCOPED_TRACE(args.size() > 1 ? args[0] + " " + args[1] : args[0]);
        TempDir dir;
        ASSERT_TRUE(write_file(dir / "PIC.ART", art_plain(make_test_picture(20, 10))));
        RunResult r = run_pixshift(dir.path, args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, banner_line);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(list_dir(dir.path), std::vector<std::string>{"PIC.ART"});
    }
}

// Compares two runs of the program with each other instead of with banner_line, so it holds
// whatever the banner says. NOTHING matches no file in the empty directory, and such a run still
// ends with status 0 and a count of zero.
TEST(CliOptionsTest, VersionLineIsTheFirstLineOfEveryRun) {
    TempDir dir;
    RunResult version = run_pixshift(dir.path, {"--version"});
    RunResult run = run_pixshift(dir.path, {"NOTHING"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, version.out + "\n0 conversion(s) completed.\n");
}

TEST(CliOptionsTest, NearMissesAreUnknownSwitches) {
    // Only the exact spellings are recognised; an unknown switch met first
    // ends the run before a later --help or --version is read.
    const std::vector<std::vector<std::string>> requests = {
        {"--HELP"}, {"-?"}, {"--"}, {"--Version"}, {"-help"}, {"/q", "--help"}, {"/q", "--version"},
    };
    for (const auto& args : requests) {
        SCOPED_TRACE(args[0]);
        TempDir dir;
        RunResult r = run_pixshift(dir.path, args, "n");
        EXPECT_EQ(r.status, 1);
        // The banner and its empty line are already on standard output when the switch is
        // rejected; only the error message goes to standard error.
        EXPECT_EQ(r.out, banner_line + "\n");
        // The message repeats the switch exactly as typed. Every row has its unknown switch first,
        // which is why args[0] is the one expected here; a new row must keep that order.
        EXPECT_EQ(r.err, "Error #8100: Unknown switch: " + args[0] + "\n");
    }
}
