// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// page_terms OUTPUT: writes the page's terms.js, the program's terms as the
// page needs them, from the tables of the library and of the command line:
// the output formats with their /f letters and option numbers, a letter that
// sets the option number without choosing a format, and the rules that make
// a typed name something other than the file it names. Run by the web build
// under Node; a script, since a page opened from file:// may not fetch a
// data file.
#include <cstdio>
#include <string>
#include <string_view>

#include "driver/command_line.h"
#include "driver/file_names.h"
#include "pixshift/pixshift.h"

namespace {

// A JavaScript string literal in single quotes.
std::string quoted(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\\' || c == '\'') out += '\\';
        out += c;
    }
    return out + "'";
}

// The /f letter that chooses `row`, in lower case as the page shows it;
// empty when only an output name chooses it.
std::string letter_of(int row) {
    for (char letter = 'a'; letter <= 'z'; ++letter)
        if (format_for_letter(letter) == row) return std::string(1, letter);
    return "";
}

std::string format_entry(int row) {
    const FormatOptions& options = format_options[row];
    std::string forms;
    for (int i = 0; i < options.form_count; ++i) forms += (i ? ", " : "") + std::to_string(options.forms[i]);
    const std::string letter = letter_of(row);
    std::string levels = "null";
    if (options.lowest_level != 0)
        levels = "{lowest: " + std::to_string(options.lowest_level) + ", highest: " +
                 std::to_string(options.highest_level) + ", otherwise: " + std::to_string(options.default_level) + "}";
    return "    {extension: " + quoted(output_formats[row].extension) +
           ", letter: " + (letter.empty() ? "null" : quoted(letter)) + ", forms: [" + forms + "], levels: " + levels +
           "},\n";
}

std::string terms() {
    std::string formats;
    for (int row = FORMAT_NONE + 1; row < OUTPUT_FORMAT_COUNT; ++row) formats += format_entry(row);
    return "// Made by the build (web/page_terms.cpp) from the program's tables.\n"
           "var PIXSHIFT_TERMS = {\n"
           "  // The output formats in the program's order: the /f letter that\n"
           "  // chooses one (null: only an output name does), the option numbers\n"
           "  // of its different files, and its range of compression levels.\n"
           "  formats: [\n" + formats + "  ],\n"
           "  // A /f letter that names no format: it sets the option number alone.\n"
           "  optionLetter: " + quoted(letter_of(FORMAT_NONE)) + ",\n"
           "  // What the program does not take as a plain file name: a name longer\n"
           "  // than this many bytes (it is cut), one holding a separator or a\n"
           "  // pattern's character, one beginning with a switch's mark.\n"
           "  names: {\n"
           "    typedBytesAtMost: " + std::to_string(TYPED_NAME_LIMIT) + ",\n"
           "    separators: " + quoted(SEPARATOR_CHARACTERS) + ",\n"
           "    wildcards: " + quoted(WILDCARD_CHARACTERS) + ",\n"
           "    switchMarks: " + quoted(SWITCH_MARKS) + ",\n"
           "  },\n"
           "};\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: page_terms OUTPUT\n");
        return 2;
    }
    const std::string text = terms();
    std::FILE* out = std::fopen(argv[1], "wb");
    bool written = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    written = out && std::fclose(out) == 0 && written;
    if (!written) std::perror(argv[1]);
    return written ? 0 : 1;
}
