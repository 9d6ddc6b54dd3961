// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

#include "support/format_list.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "support/support.h"

namespace {

// libwpg embeds the bitmap in its SVG as a base64 BMP, which netpbm reads.
// Pillow (Debian's, for the system's python3) opens a 1-bit grayscale PNG in
// its mode "1", which it saves as a PBM. No program reads Manuscript, BIT or
// RLE; the tests' own readers do.
const std::vector<OutsideDecoder> known_decoders = {
    {"tifftopnm", {"tifftopnm"}, "tifftopnm {}"},
    {"pcxtoppm", {"pcxtoppm"}, "pcxtoppm {}"},
    {"gemtopnm", {"gemtopnm"}, "gemtopnm {}"},
    {"giftopnm", {"giftopnm"}, "giftopnm {}"},
    {"pngtopnm", {"pngtopnm"}, "pngtopnm {} 2>/dev/null"},
    {"gm", {"gm"}, ""},  // its command names the format
    {"libwpg",
     {"wpg2svg", "base64", "bmptopnm"},
     "wpg2svg {} | grep -o 'base64,[A-Za-z0-9+/=]*' | cut -c8- | base64 -d | bmptopnm"},
    {"Pillow",
     {"/usr/bin/python3"},
     "/usr/bin/python3 -c 'import sys; from PIL import Image; "
     "Image.open(sys.argv[1]).save(sys.stdout.buffer, \"PPM\")' {}"},
};

// The words allowed in the last field of a line, each with the one bit it adds to
// ListedFormat::tables. A new table needs its word here as well as its enum value.
const struct {
    const char* word;
    FormatTables table;
} table_words[] = {{"writer", WRITER_TABLE},
                   {"program", PROGRAM_TABLE},
                   {"disk_full", DISK_FULL},
                   {"disk_full_reversed", DISK_FULL_REVERSED}};

// Being noreturn, it may stand as the last statement of a function that must return a value, as in
// decoder_named and row_writing.
[[noreturn]] void unreadable(const std::string& line, const std::string& why) {
    std::fprintf(stderr, "tests/formats.txt: %s: %s\n", why.c_str(), line.c_str());
    std::exit(2);
}

// "a,b,c" as its words; "-" as none.
std::vector<std::string> words_of(const std::string& list) {
    std::vector<std::string> words;
    if (list == "-") return words;
    std::istringstream in(list);
    for (std::string word; std::getline(in, word, ',');) words.push_back(word);
    return words;
}

// gm is told the format, since it otherwise guesses from the contents.
OutsideDecoder decoder_named(const std::string& name, const std::string& extension, const std::string& line) {
    // Takes a copy, because the gm command is filled in per format and the shared table must stay
    // as it is.
    for (OutsideDecoder d : known_decoders) {
        if (name != d.name) continue;
        if (name == "gm") {
            // "tif" becomes "TIFF", which gives "gm convert TIFF:{} pbm:-"; the other extensions
            // are only upper-cased.
            std::string format = extension == "tif" ? "tiff" : extension;
            for (char& c : format) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            d.command = "gm convert " + format + ":{} pbm:-";
        }
        return d;
    }
    unreadable(line, "no decoder " + name);
}

int row_writing(const std::string& extension, const std::string& line) {
    // Starts behind FORMAT_NONE, and the first row with the extension wins.
    for (int row = FORMAT_NONE + 1; row < OUTPUT_FORMAT_COUNT; ++row)
        if (extension == output_formats[row].extension) return row;
    unreadable(line, "no output format writes ." + extension);
}

ListedFormat listed_format(const std::string& line) {
    std::istringstream in(line);
    std::string name, switch_, by, option, extension, decoders, tables, extra;
    // Fields are split at blanks, so none may contain one or be left out; "-" holds the place of
    // an empty one. The eighth read must fail, or the line has too many.
    if (!(in >> name >> switch_ >> by >> option >> extension >> decoders >> tables) || (in >> extra))
        unreadable(line, "not seven fields");
    if (by != "switch" && by != "name") unreadable(line, "picked by neither switch nor name");
    // An option of "-" becomes 0, since atoi returns 0 where it finds no number.
    ListedFormat f{name, switch_ == "-" ? "" : switch_, by == "name", row_writing(extension, line),
                   static_cast<std::int16_t>(std::atoi(option.c_str())), extension, {}, 0};
    for (const std::string& d : words_of(decoders)) f.decoders.push_back(decoder_named(d, extension, line));
    for (const std::string& t : words_of(tables)) {
        // A word is recognised by the bit it adds. One given twice on a line adds nothing the
        // second time and ends the program like an unknown word.
        unsigned before = f.tables;
        for (const auto& w : table_words)
            if (t == w.word) f.tables |= w.table;
        if (f.tables == before) unreadable(line, "no test table " + t);
    }
    return f;
}

std::vector<ListedFormat> read_format_list() {
    std::vector<ListedFormat> rows;
    std::istringstream text(read_text(source_dir() + "/tests/formats.txt"));
    // Only an empty line or one with # in its first column is skipped; a line of blanks counts as
    // a row and is refused.
    for (std::string line; std::getline(text, line);)
        if (!line.empty() && line[0] != '#') rows.push_back(listed_format(line));
    // An empty list would leave the table-driven tests without a single case, so it ends the
    // program too.
    if (rows.empty()) unreadable("", "no rows");
    return rows;
}

}  // namespace

const std::vector<ListedFormat>& format_list() {
    // Initialised once, on the first call, and constant from then on. The pointers that formats_in
    // hands out therefore stay valid for later use.
    static const std::vector<ListedFormat> rows = read_format_list();
    return rows;
}

std::vector<const ListedFormat*> formats_in(FormatTables table) {
    std::vector<const ListedFormat*> rows;
    for (const ListedFormat& f : format_list())
        if (f.tables & table) rows.push_back(&f);
    return rows;
}
