// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Parsing the command line into the settings of a run, and the output names
// and formats derived from them.
#include <gtest/gtest.h>

#include "driver/command_line.h"
#include "driver/conversion_run.h"
#include "driver/file_names.h"
#include "support/help_screen.h"

namespace {

// Parses into a fresh Settings and hands it back, so no case inherits switches from another. A
// wrong outcome is recorded but does not stop the test, and the settings come back whatever the
// outcome was.
Settings parsed(std::vector<std::string> args, ParseOutcome expected = ParseOutcome::Run) {
    Settings s;
    ParseResult r = parse_arguments(args, s);
    EXPECT_EQ(r.outcome, expected);
    return s;
}

TEST(ParseDecimal, SkipsBlanksTakesOneSignAndWrapsTo16Bits) {
    // "/" and ":" are the characters just below "0" and just above "9", so "/5" and "5:" test both
    // ends of the digit range. Wrapping: 70000 - 65536 = 4464, and -70000 + 2 * 65536 = 61072. The
    // 20-digit value alone would not tell wrapping from stopping at the largest 64-bit number, as
    // both end in 65535; the 30-digit one does, since only its true remainder is 2770.
    struct { const char* text; std::uint16_t value; } cases[] = {
        // Digits up to the first other character; none at all is 0.
        {"300", 300}, {"0065535", 65535}, {"12 34", 12}, {"5:", 5}, {"/5", 0}, {"abc", 0}, {"", 0},
        // Blanks, tabs and the line-control characters \n to \r are skipped,
        // and only they: not backspace below them, nor 0x0E above.
        {"  \t\n+42x", 42}, {"\v\f\r7", 7}, {"\b7", 0}, {"\x0e" "7", 0},
        // One sign, and nothing between it and the digits.
        {"+", 0}, {"-", 0}, {"--5", 0}, {"+-5", 0}, {"- 5", 0},
        // The value wraps modulo 65536, negative ones too.
        {"65536", 0}, {"65537", 1}, {"70000", 4464}, {"-1", 65535}, {"-32768", 32768}, {"-70000", 61072},
        {"99999999999999999999", 65535}, {"123456789012345678901234567890", 2770},
    };
    for (auto c : cases) EXPECT_EQ(parse_decimal(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseArguments, DensitiesAndReverseVideo) {
    EXPECT_EQ(parsed({"/X300"}).x_density, 300);
    EXPECT_EQ(parsed({"-x300"}).x_density, 300);
    // A switch without digits stores 0, the same value as a density never typed; settle_densities
    // then falls back on the header or the other axis.
    EXPECT_EQ(parsed({"/x"}).x_density, 0);
    EXPECT_EQ(parsed({"/xabc"}).x_density, 0);
    // A repeated switch overwrites the earlier value.
    EXPECT_EQ(parsed({"/y150", "/y200"}).y_density, 200);
    // One argument is one switch: what follows the v is ignored, so the x300 inside it sets no
    // density.
    Settings v = parsed({"/vx300"});
    EXPECT_TRUE(v.reverse_video);
    EXPECT_EQ(v.x_density, 0);
}

TEST(ParseArguments, FormatSwitches) {
    // The format and the option number are separate settings. /fq5 sets only the number, and /fw
    // after /ft-1 changes the format to 2 while the -1 stays, because a format letter without
    // digits leaves the number alone. The number is signed here, so -1 is expected as -1 and not
    // as the 65535 that parse_decimal returns.
    struct { std::vector<std::string> args; int format; std::int16_t option; } cases[] = {
        {{"/ft-1"}, 1, -1}, {{"/FT-1"}, 1, -1}, {{"/fq5"}, 0, 5}, {{"/ft-1", "/fw"}, 2, -1},
        {{"/fr"}, 5, 0}, {{"/fb"}, 4, 0}, {{"/fi"}, 6, 0}, {{"/fg"}, 7, 0}, {{"/fP"}, 8, 0},
        {{"/f"}, 0, 0}, {{"/ft", "/fq"}, 1, 0}, {{"/fr7"}, 5, 7}, {{"/ft 3"}, 1, 3},
        {{"/fn"}, FORMAT_PNG, 0}, {{"/FN9"}, FORMAT_PNG, 9}, {{"/fn0"}, FORMAT_PNG, 0},
    };
    for (const auto& c : cases) {
        Settings s = parsed(c.args);
        EXPECT_EQ(s.forced_format, c.format) << c.args[0];
        EXPECT_EQ(s.option_number, c.option) << c.args[0];
    }
}

TEST(ParseArguments, UnknownSwitchNamesTheWholeArgument) {
    // A bare "-" or "/" has no switch letter and is refused rather than taken as a file name.
    // "/?x" is refused too: help needs exactly "/?", unlike /v, which tolerates trailing text.
    for (const char* arg : {"/z", "-", "/", "-q12", "/?x"}) {
        Settings s;
        ParseResult r = parse_arguments({"PIC", arg}, s);
        EXPECT_EQ(r.outcome, ParseOutcome::UnknownSwitch) << arg;
        EXPECT_EQ(r.bad_argument, arg);
    }
}

TEST(ParseArguments, FileNames) {
    // The extension is added when the last component has none. A dot in a directory name does not
    // count, and neither does a final dot with nothing after it, which is kept: "PIC." becomes
    // "PIC..art".
    struct { const char* typed; const char* input; } cases[] = {
        {"PIC", "PIC.art"}, {"C:\\DIR.X\\PIC", "C:\\DIR.X\\PIC.art"}, {"PIC.", "PIC..art"},
        {"*", "*.art"}, {"PIC.MAC", "PIC.MAC"}, {"dir/pic", "dir/pic.art"}, {"C:", "C:.art"},
    };
    for (auto c : cases) EXPECT_EQ(parsed({c.typed}).input_name, c.input) << c.typed;
    // The switch between the names takes no file position, and the third name changes neither of
    // the first two.
    Settings three = parsed({"A.ART", "/v", "B.TIF", "C.GIF"});
    EXPECT_EQ(three.input_name, "A.ART");
    EXPECT_EQ(three.output_name, "B.TIF");
    // The cut to 59 bytes comes before the extension is added: 59 + 4 for ".art" gives 63. The
    // output name gets no extension here; derive_output supplies it later.
    std::string seventy(70, 'n');
    Settings longer = parsed({seventy, seventy});
    EXPECT_EQ(longer.input_name, std::string(59, 'n') + ".art");
    EXPECT_EQ(longer.input_name.size(), 63u);
    EXPECT_EQ(longer.output_name, std::string(59, 'n'));
}

TEST(ParseArguments, TheCutOfATypedNameNeverSplitsAUtf8Character) {
    // 58 ASCII letters and then a character of 2, 3 or 4 bytes: the 59-byte
    // cut falls inside it, so the character goes; one that ends at byte 59 stays.
    const std::string head(58, 'n');
    struct { std::string typed, kept; } cases[] = {
        {head + "\xC3\xBC" + "x", head},                       // ü across the cut
        {head + "\xE2\x82\xAC", head},                      // €
        {head + "\xF0\x9F\x98\x80", head},                  // an emoji
        {std::string(57, 'n') + "\xC3\xBC" + "x", std::string(57, 'n') + "\xC3\xBC"},  // ends at 59
        {std::string(59, 'n') + "\xC3\xBC", std::string(59, 'n')},  // starts after the cut
        {head + "\xA3\xB0", head + "\xA3"},                  // Latin-1 bytes: no sequence, cut at 59
        {std::string(56, 'n') + "\xC3\xBC\xE2\x82\xAC", std::string(56, 'n') + "\xC3\xBC"},  // the last of two
        // A lead byte whose continuation bytes do not follow begins no
        // character: the bytes before the cut stay.
        {std::string(57, 'A') + "\xE2\x42XYZ", std::string(57, 'A') + "\xE2\x42"},
        {std::string(57, 'A') + "\xE2\x82XYZ", std::string(57, 'A') + "\xE2\x82"},
        {std::string(58, 'A') + "\xF0\x9F\x98", std::string(58, 'A') + "\xF0"},
    };
    // The cut has to look at bytes beyond the 59th. After 58 letters, F0 9F 98 80 is a whole
    // character and goes entirely, leaving 58 bytes; F0 9F 98 without its fourth byte is no
    // character, so F0 stays as byte 59.
    for (const auto& c : cases) EXPECT_EQ(cut_typed_name(c.typed), c.kept) << c.typed;
}

TEST(ParseArguments, AbsolutePathsAreFileNamesButSwitchesStaySwitches) {
    // A further "/" after the leading one makes the argument a path. Without that rule
    // "/var/tmp/pic" would be read as /v and turn reverse video on.
    Settings paths = parsed({"/var/tmp/pic", "/home/ann/out.tif"});
    EXPECT_EQ(paths.input_name, "/var/tmp/pic.art");
    EXPECT_EQ(paths.output_name, "/home/ann/out.tif");
    EXPECT_FALSE(paths.reverse_video);
    // "-y/2" stays a switch although it holds a slash, since it begins with "-"; its number stops
    // at the "/" and is 0.
    Settings switches = parsed({"/vx", "/x300", "/ft-1", "-y/2"});
    EXPECT_TRUE(switches.reverse_video);
    EXPECT_EQ(switches.x_density, 300);
    EXPECT_EQ(switches.y_density, 0);
    EXPECT_EQ(switches.forced_format, 1);
    EXPECT_TRUE(switches.input_name.empty());
    // With only the leading slash there is nothing to tell a path from a switch, so a file
    // directly under the root is refused as an unknown switch.
    Settings one_component;
    EXPECT_EQ(parse_arguments({"/PIC.ART"}, one_component).outcome, ParseOutcome::UnknownSwitch);
}

TEST(ParseArguments, HelpAndVersion) {
    parsed({}, ParseOutcome::Help);
    parsed({"--help"}, ParseOutcome::Help);
    // Help wins even when a file name came before it.
    parsed({"PIC", "/?"}, ParseOutcome::Help);
    parsed({"--version"}, ParseOutcome::Version);
    // Switches without any file name still give the outcome Run, so the caller has to cope with an
    // empty input name.
    Settings only_switches = parsed({"/v", "/x300"});
    EXPECT_TRUE(only_switches.input_name.empty());
}

// The empty entries are the page breaks; between them each entry is a line
// of its page, so the runs of entries between them are the typed-out pages.
TEST(FileNames, Helpers) {
    EXPECT_EQ(file_extension("C:\\ART\\PIC.ART"), "ART");
    // Extensions are cut to three characters, which lets "TIFF" be recognised as TIF.
    EXPECT_EQ(file_extension("OUT.TIFF"), "TIF");
    EXPECT_EQ(file_extension("DIR.X\\PIC"), "");
    EXPECT_EQ(file_extension("PIC."), "");
    // ":" ends a component just as a slash does, so the dot before it belongs to no extension.
    EXPECT_EQ(file_extension("A.B:C"), "");
    EXPECT_EQ(file_node("C:\\ART\\PIC.ART"), "PIC.ART");
    EXPECT_EQ(file_node("C:PIC"), "PIC");
    EXPECT_EQ(file_node("OUT\\"), "");
    // The directory keeps its closing separator, so directory and node joined as they are give the
    // path again.
    EXPECT_EQ(file_directory("C:\\ART\\PIC.ART"), "C:\\ART\\");
    EXPECT_EQ(file_directory("PIC.ART"), "");
    EXPECT_EQ(change_extension("C:\\ART\\PIC.ART", "wpg"), "C:\\ART\\PIC.wpg");
    EXPECT_EQ(change_extension("DIR.X\\PIC", "wpg"), "DIR.X\\PIC.wpg");
    EXPECT_EQ(change_extension("A:B.C", "wpg"), "A:B.wpg");
    // An empty extension removes the dot as well.
    EXPECT_EQ(change_extension("PIC.ART", ""), "PIC");
    EXPECT_EQ(make_path("C:\\OUT", "P.ART"), "C:\\OUT\\P.ART");
    // No separator is added after a drive: "C:P.ART" is relative to the drive's current directory,
    // while "C:\P.ART" would name its root.
    EXPECT_EQ(make_path("C:", "P.ART"), "C:P.ART");
    EXPECT_EQ(make_path("", "P.ART"), "P.ART");
    EXPECT_EQ(make_path("d/", "P.ART"), "d/P.ART");
}

// One lower-case letter in the last component makes the supplied extension lower-case, as in
// "Pic.ART". Directories have no say, and a name without letters, such as "123", gets upper case.
TEST(FileNames, SuppliedExtensionFollowsTheCaseOfTheName) {
    EXPECT_EQ(change_to_supplied_extension("PIC.ART", "wpg"), "PIC.WPG");
    EXPECT_EQ(change_to_supplied_extension("pic.art", "wpg"), "pic.wpg");
    EXPECT_EQ(change_to_supplied_extension("Pic.ART", "tif"), "Pic.tif");
    EXPECT_EQ(change_to_supplied_extension("lower/PIC.ART", "gif"), "lower/PIC.GIF");
    EXPECT_EQ(change_to_supplied_extension(".", "wpg"), ".WPG");
    EXPECT_EQ(change_to_supplied_extension("123", "pcx"), "123.PCX");
    // ":" ends a component as "\" and "/" do.
    EXPECT_EQ(change_to_supplied_extension("a:OUT", "wpg"), "a:OUT.WPG");
    EXPECT_EQ(change_to_supplied_extension("A:out", "tif"), "A:out.tif");
}

// One row of the naming table. An empty typed_output means none was typed, forced is the format
// set by /f with 0 for none, and match is the input file found.
struct NamingCase {
    const char* typed_output;
    int forced;
    const char* match;
    const char* output;
    int format;
};

TEST(DeriveOutput, FirstFileNaming) {
    // A forced format beats the typed extension and replaces it: OUT.TIF with format 8 becomes
    // OUT.PCX. Otherwise a known extension chooses the format, and an unknown or absent one gives
    // format 2; the unknown one stays in the name, as in OUT.XYZ. A name ending in a separator is
    // a directory and takes the input's name, whereas "C:\OUT" is a file. "*" stands for the
    // input's base name.
    const NamingCase cases[] = {
        {"", 0, "PIC.ART", "PIC.WPG", 2},
        {"OUT", 0, "PIC.ART", "OUT.WPG", 2},
        {"OUT.TIF", 0, "PIC.ART", "OUT.TIF", 1},
        {"OUT.Tif", 0, "PIC.ART", "OUT.Tif", 1},
        {"OUT.XYZ", 0, "PIC.ART", "OUT.XYZ", 2},
        {"OUT.TIFF", 0, "PIC.ART", "OUT.TIF", 1},
        {"OUT.TIF", 8, "PIC.ART", "OUT.PCX", 8},
        {"OUT.SCG", 0, "PIC.ART", "OUT.SCG", 3},
        {"OUT.BIT", 0, "PIC.ART", "OUT.BIT", 4},
        {"OUT.rle", 0, "PIC.ART", "OUT.rle", 5},
        {"OUT.IMG", 0, "PIC.ART", "OUT.IMG", 6},
        {"OUT.GIF", 0, "PIC.ART", "OUT.GIF", 7},
        {"out.pcx", 0, "PIC.ART", "out.pcx", 8},
        {"C:\\OUT\\", 0, "PIC1.ART", "C:\\OUT\\PIC1.WPG", 2},
        {"C:\\OUT", 0, "PIC1.ART", "C:\\OUT.WPG", 2},
        {"*.TIF", 0, "PIC1.ART", "PIC1.TIF", 1},
        {"*.*", 0, "PIC1.ART", "PIC1.WPG", 2},
        {".", 0, "PIC.ART", ".WPG", 2},
        {"out", 7, "PIC.ART", "out.gif", 7},
        {"OUT.GIF", 4, "PIC.ART", "OUT.BIT", 4},
        {"d/*.pcx", 0, "pic.art", "d/pic.pcx", 8},
        {"OUT.PNG", 0, "PIC.ART", "OUT.PNG", FORMAT_PNG},
        {"out.png", 0, "PIC.ART", "out.png", FORMAT_PNG},
        {"*.PNG", 0, "PIC1.ART", "PIC1.PNG", FORMAT_PNG},
        {"OUT.TIF", FORMAT_PNG, "PIC.ART", "OUT.PNG", FORMAT_PNG},
        {"", FORMAT_PNG, "pic.art", "pic.png", FORMAT_PNG},
        {"", FORMAT_PNG, "PIC.ART", "PIC.PNG", FORMAT_PNG},
    };
    for (const auto& c : cases) {
        Settings s;
        s.input_name = "PIC.ART";
        s.output_name = c.typed_output;
        s.forced_format = c.forced;
        // The empty DerivedOutput and index 0 mark the first file, which has no earlier output to
        // follow.
        DerivedOutput d = derive_output(s, c.match, c.match, DerivedOutput{}, 0);
        EXPECT_EQ(d.output_name, c.output) << "typed '" << c.typed_output << "' /f" << c.forced;
        EXPECT_EQ(d.format, c.format) << "typed '" << c.typed_output << "' /f" << c.forced;
    }
}

TEST(DeriveOutput, InputDirectoryIsKeptWithoutAnOutputName) {
    Settings s;
    DerivedOutput d = derive_output(s, "C:\\ART\\PIC.MAC", "PIC.MAC", DerivedOutput{}, 0);
    EXPECT_EQ(d.output_name, "C:\\ART\\PIC.WPG");
}

TEST(DeriveOutput, LaterFilesKeepTheFormatAndTheDirectory) {
    Settings s;
    s.output_name = "NEW.TIF";
    DerivedOutput first = derive_output(s, "PIC1.ART", "PIC1.ART", DerivedOutput{}, 0);
    EXPECT_EQ(first.output_name, "NEW.TIF");
    // From the second file on, the typed name is not used again, or every input would be written
    // to NEW.TIF. The name comes from the input, the format and directory from the previous
    // result.
    DerivedOutput second = derive_output(s, "PIC2.ART", "PIC2.ART", first, 1);
    EXPECT_EQ(second.output_name, "PIC2.TIF");
    EXPECT_EQ(second.format, 1);

    DerivedOutput in_dir = {"C:\\OUT\\PIC1.GIF", 7};
    DerivedOutput later = derive_output(s, "pic2.art", "pic2.art", in_dir, 1);
    EXPECT_EQ(later.output_name, "C:\\OUT\\pic2.gif");
    EXPECT_EQ(later.format, 7);
}

TEST(Densities, TypedHeaderAndDefault) {
    // Columns are typed x and y, header x and y, then the expected pair; 0 means not given. Each
    // axis takes the typed value, else the header's, so 100, 0 with 300, 300 gives 100, 300. An
    // axis still at 0 then copies the other: 100, 0 with 300, 0 gives 100, 100. With nothing
    // given, both are 72.
    struct { std::uint16_t tx, ty, hx, hy, x, y; } cases[] = {
        {0, 0, 0, 0, 72, 72},       {300, 300, 0, 0, 300, 300}, {0, 300, 0, 0, 300, 300},
        {300, 0, 0, 0, 300, 300},   {0, 0, 300, 300, 300, 300}, {0, 0, 300, 150, 300, 150},
        {100, 0, 300, 300, 100, 300}, {100, 0, 300, 0, 100, 100}, {0, 0, 300, 0, 300, 300},
        {0, 0, 0, 150, 150, 150},   {100, 100, 300, 150, 100, 100},
    };
    for (auto c : cases) {
        ImageInfo info;
        settle_densities(info, c.tx, c.ty, c.hx, c.hy);
        EXPECT_EQ(info.x_density, c.x) << c.tx << " " << c.ty << " " << c.hx << " " << c.hy;
        EXPECT_EQ(info.y_density, c.y) << c.tx << " " << c.ty << " " << c.hx << " " << c.hy;
    }
}

}  // namespace
