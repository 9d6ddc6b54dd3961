// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The banner, the help screen with its pager loop, and the parsing of the
// arguments into the settings of a run.
#include "driver/command_line.h"

#include <cstdio>

#include "driver/file_names.h"
#include "driver/report.h"
#include "shared/utf8.h"

const char* const banner_first_line =
    "PFS:FP PIXSHIFT Image Translator: V2.1 ... by the PIXSHIFT developers";

// An empty entry is a stop where show_help asks before going on, so a blank line inside a page has
// to be a "\n" within an entry. The number of entries must equal HELP_LINE_COUNT, or the array
// does not compile.
const std::array<const char*, HELP_LINE_COUNT> help_lines = std::to_array<const char*>({
    "Usage: PIXSHIFT fname1 [fname2] [options] ...",
    "where: fname1.ART ... PFS: First Publisher ART input file",
    "   or  fname1.MAC ... PFS: First Publisher MAC input file",
    "   or  fname1.PUB ... PFS: First Publisher PUB input file (graphic only)",
    "       fname2.WPG ... Word Perfect 5 WPG output file (default: fname1.WPG)",
    "   or  fname2.TIF ... Aldus/Microsoft TIFF format output file",
    "   or  fname2.BIT ... Lotus Manuscript BIT output file",
    "   or  fname2.IMG ... GEM IMG format output file",
    "   or  fname2.GIF ... CompuServe GIF format output file",
    "   or  fname2.PCX ... PC Paintbrush PCX format output file",
    "   or  fname2.PNG ... Portable Network Graphics PNG output file",
    "",
    "Command Line Options:",
    "       /xN        ... x density = N pixels-per-inch (default: 72)",
    "       /yN        ... y density = N lines-per-inch (default: per x)",
    "       /v         ... reverse video",
    "       /fw        ... force WPG (Word Perfect) output file",
    "       /ft        ... format TIFF output file -- Intel/IBM",
    "       /ft-1      ... format TIFF output file -- Motorola/Mac",
    "       /fb        ... option: force BIT (Lotus Manuscript) output file",
    "       /fr        ... option: force RLE (Lotus Manuscript) output file",
    "       /fi        ... option: force IMG (GEM) output file",
    "       /fg        ... option: force GIF (CompuServe) output file",
    "       /fp        ... option: force PCX (PC Paintbrush) output file",
    "       /fn        ... option: force PNG (Portable Network Graphics) output file",
    "",
    "PIXSHIFT is a translator from First Publisher ART, MAC & PUB image files",
    "to various word processor image file formats:\n",
    "To Word Perfect 5 WPG files (default, or fname2.WPG, or use /fw option)",
    "or Microsoft/Aldus TIFF files (fname2.TIF, or use /ft option),",
    "or Lotus Manuscript BIT/RLE files (fname2.BIT/RLE, or use /fb, /fr options),",
    "or GEM IMG files (fname2.IMG, or use /fi option),",
    "or CompuServe GIF files (fname2.GIF, or use /fg option),",
    "or PC Paintbrush PCX files (fname2.PCX, or use /fp option),",
    "or PNG files (fname2.PNG, or use /fn option).",
    "",
    "PIXSHIFT is written and maintained by the PIXSHIFT developers.",
    "\nIt is free to use, copy and share.",
    "\nPlease report problems to the PIXSHIFT developers\n"
    "through the issue tracker of the PIXSHIFT project,\n"
    "with the command line and, if you can, the file that failed.",
    "",
    "PFS: First Publisher is a trademark of Software Publishing Corporation.",
    "Manuscript is a trademark of Lotus Development Corporation.",
    "WordPerfect is a registered trademark of WordPerfect Corporation.",
    "GEM is a trademark of Digital Research Inc.",
    "GIF is a service mark of CompuServe Incorporated.",
    "PC Paintbrush is a registered trademark of ZSoft Corporation.",
});

namespace {

// The range from '\n' to '\r' also takes in vertical tab and form feed.
bool is_skipped_space(char c) { return c == ' ' || c == '\t' || (c >= '\n' && c <= '\r'); }

// On this system an absolute path begins with "/" too; no switch holds a
// second "/", so such an argument is a path.
bool is_switch(const std::string& arg) {
    if (arg.empty() || SWITCH_MARKS.find(arg[0]) == std::string_view::npos) return false;
    // "/v" is a switch and "/tmp/a.art" a path, but "/a.art" still counts as a switch and ends as
    // an unknown one.
    return arg[0] != '/' || arg.find('/', 1) == std::string::npos;
}

// In "/ft-1" the format letter is at index 2 and the option number starts at index 3, giving -1. A
// bare "/f" changes nothing.
void apply_format_switch(const std::string& arg, Settings& settings) {
    if (arg.size() < 3) return;
    // This test relies on FORMAT_NONE being 0; a real match is at least 1. A letter without a
    // format leaves the earlier choice in place.
    if (int row = format_for_letter(arg[2])) settings.forced_format = row;
    // Without a number the option keeps its value, so "/ft" after "/ft-1" leaves it at -1.
    if (arg.size() > 3) settings.option_number = static_cast<std::int16_t>(parse_decimal(arg.c_str() + 3));
}

}  // namespace

// Reads leading space, one sign and digits, and stops at the first other character: "300dpi" gives
// 300, and no digits give 0. Values wrap at 65536, so "65537" gives 1.
std::uint16_t parse_decimal(const char* text) {
    while (is_skipped_space(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    std::uint16_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(*text - '0'));
    // A negative number comes back as its 16-bit pattern: "-1" gives 65535, which
    // apply_format_switch turns into -1 again by its cast.
    return negative ? static_cast<std::uint16_t>(0u - value) : value;
}

int format_for_letter(char letter) {
    const char wanted = to_upper_ascii(letter);
    // Row 0 is left out, so a match can never be mistaken for 0. Rows whose letter is 0 have no
    // switch and are passed over.
    for (int row = 1; row < OUTPUT_FORMAT_COUNT; ++row)
        if (output_formats[row].letter != 0 && output_formats[row].letter == wanted) return row;
    return FORMAT_NONE;
}

// The limit counts bytes, not characters.
std::string cut_typed_name(const std::string& arg) {
    if (arg.size() <= TYPED_NAME_LIMIT) return arg;
    // A character starts at most 3 bytes before the cut; if a valid UTF-8
    // sequence starting there runs past it, the cut moves to its start.
    // Other bytes (a name in a single-byte code page, or broken UTF-8) are
    // cut where they fall.
    const std::size_t earliest = TYPED_NAME_LIMIT >= 3 ? TYPED_NAME_LIMIT - 3 : 0;
    for (std::size_t start = TYPED_NAME_LIMIT; start-- > earliest;) {
        const std::size_t length = character_length(arg, start);
        // The nearest multi-byte character before the cut settles it, as earlier ones end before
        // it starts. Three bytes starting at the limit minus 2 run one past it, so the cut moves
        // back to their start; starting at the limit minus 3 they just fit.
        if (length > 1) return arg.substr(0, start + length > TYPED_NAME_LIMIT ? start : TYPED_NAME_LIMIT);
    }
    return arg.substr(0, TYPED_NAME_LIMIT);
}

// Takes the arguments in order and writes each setting as it is met, so a later switch overrides
// an earlier one. A return for help, version or an unknown switch can leave the settings partly
// filled.
ParseResult parse_arguments(const std::vector<std::string>& args, Settings& settings) {
    if (args.empty()) return {ParseOutcome::Help, {}};
    int names_seen = 0;
    for (const std::string& arg : args) {
        // Must come before the switch test, which would report "/?" as unknown.
        if (arg == "--help" || arg == "/?") return {ParseOutcome::Help, {}};
        if (arg == "--version") return {ParseOutcome::Version, {}};
        if (is_switch(arg)) {
            // A lone switch mark gets the letter 0 and so falls to the unknown case.
            char letter = arg.size() > 1 ? to_upper_ascii(arg[1]) : '\0';
            switch (letter) {
            // With nothing after the letter the pointer is at the terminating zero, and the
            // density becomes 0.
            case 'X': settings.x_density = parse_decimal(arg.c_str() + 2); break;
            case 'Y': settings.y_density = parse_decimal(arg.c_str() + 2); break;
            case 'V': settings.reverse_video = true; break;
            case 'F': apply_format_switch(arg, settings); break;
            default: return {ParseOutcome::UnknownSwitch, arg};
            }
            continue;
        }
        std::string name = cut_typed_name(arg);
        if (names_seen == 0) {
            // "flower" becomes "flower.art". The extension is added after the cut, so the name can
            // exceed TYPED_NAME_LIMIT by four bytes.
            if (file_extension(name).empty()) name += ".art";
            settings.input_name = name;
        } else if (names_seen == 1) {
            settings.output_name = name;
        }
        // Names after the second are counted but otherwise ignored.
        ++names_seen;
    }
    return {ParseOutcome::Run, {}};
}

// Prints the help up to each empty entry, then waits for a key from read_key before printing more.
void show_help(KeyReader read_key) {
    for (const char* entry : help_lines) {
        if (*entry) {
            print("%s\n", entry);
            continue;
        }
        print("\nMore Help? [Y]/N: ");
        // The prompt has no newline at its end, so it must be flushed to be visible before the
        // wait.
        flush_standard_output();
        int key = read_key();
        // Blanks the prompt in place, so the next page starts on its line.
        print("\r                 \r");
        // Enter (13 or 10) takes the default, yes. Any other key but y or Y ends the help, as does
        // a negative end-of-input value.
        if (key != 'y' && key != 'Y' && key != 13 && key != 10) break;
    }
    flush_standard_output();
}
