// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The directory search: one listing at the start, a case-blind glob, the
// matches in byte order.
#include "driver/directory_search.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

#include "driver/file_names.h"
#include "shared/utf8.h"
#include "platform/platform.h"

namespace {

// Simple case folding, one code point to one, from utf8proc's table of the
// full folding: a code point whose full folding is one code point folds to
// that one. One that folds to several (ß to "ss") folds to its lower case
// where that has the same full folding (ẞ to ß, ᾈ to ᾀ), else to itself
// (İ, whose lower case i folds to plain "i").
std::uint32_t folded_code_point(std::uint32_t code_point) {
    auto full_folding = [](utf8proc_int32_t c, std::array<utf8proc_int32_t, 4>& into) {
        into.fill(0);
        int boundary_class = 0;
        return utf8proc_decompose_char(c, into.data(), into.size(), UTF8PROC_CASEFOLD, &boundary_class);
    };
    const auto c = static_cast<utf8proc_int32_t>(code_point);
    std::array<utf8proc_int32_t, 4> folded, lower_folded;
    if (full_folding(c, folded) == 1) return static_cast<std::uint32_t>(folded[0]);
    const utf8proc_int32_t lower = utf8proc_tolower(c);
    if (lower != c && full_folding(lower, lower_folded) > 0 && lower_folded == folded)
        return static_cast<std::uint32_t>(lower);
    return code_point;
}

// A character as the glob compares it: a valid UTF-8 sequence is its code
// point, case-folded; a byte that begins none is a value past every code
// point, equal only to the same byte.
constexpr std::uint32_t first_lone_byte = 0x110000;
// The wildcards of a pattern, which no character's value reaches.
constexpr std::uint32_t any_run = 0xFFFFFFFF;  // "*"
constexpr std::uint32_t any_one = 0xFFFFFFFE;  // "?"

std::uint32_t compared_character(const std::string& text, std::size_t at, std::size_t length) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    // ASCII folds A-Z alone, and without a look in the table.
    if (lead < 0x80) return static_cast<unsigned char>(to_lower_ascii(static_cast<char>(lead)));
    if (length == 1) return first_lone_byte + lead;
    return folded_code_point(code_point(text, at, length));
}

// The text a character at a time, with "*" and "?" as wildcards when it is a
// pattern.
std::vector<std::uint32_t> glob_characters(const std::string& text, bool pattern) {
    std::vector<std::uint32_t> characters;
    characters.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = character_length(text, at);
        if (pattern && text[at] == '*') characters.push_back(any_run);
        else if (pattern && text[at] == '?') characters.push_back(any_one);
        else characters.push_back(compared_character(text, at, length));
        at += length;
    }
    return characters;
}

}  // namespace

bool name_matches(const std::string& pattern_text, const std::string& name_text) {
    // Both sides are taken apart into characters first, so a pattern's lone
    // byte never matches a byte inside a sequence of the name. Over such
    // units one backtrack point suffices: when the part after the last "*"
    // fails, letting that "*" take one more character is the only retry
    // that can help, as any earlier "*" could also have taken more.
    const std::vector<std::uint32_t> pattern = glob_characters(pattern_text, true);
    const std::vector<std::uint32_t> name = glob_characters(name_text, false);
    std::size_t p = 0, n = 0, star = std::string::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == any_run) {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == any_one || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == any_run) ++p;
    return p == pattern.size();
}

// A name holding a separator has no DOS extension of its own: the one after
// its last "." says whether it looks like a picture.
static bool looks_like_picture(const std::string& entry_name) {
    std::size_t dot = entry_name.rfind('.');
    return dot != std::string::npos && is_picture_extension(entry_name.substr(dot + 1, 3));
}

static bool holds_separator(const std::string& entry_name) {
    return entry_name.find_first_of("\\:") != std::string::npos;
}

int start_search(const std::string& pattern, DirectorySearch& search) {
    search = DirectorySearch{};
    std::string directory = system_path(file_directory(pattern));
    std::string node = file_node(pattern);
    if (node.empty()) return 0;
    std::vector<DirectoryEntry> entries;
    if (int failure = list_directory(directory, entries)) return failure == ENOENT ? 0 : failure;
    bool pattern_is_hidden = node[0] == '.';
    for (DirectoryEntry& entry : entries) {
        const std::string& name = entry.name;
        if (name[0] == '.' && !pattern_is_hidden) continue;
        // Such a name cannot be used; only one that looks like a picture is
        // kept, for the run to say so.
        const bool usable = entry.reachable && !holds_separator(name);
        if (!usable && !looks_like_picture(name)) continue;
        if (!name_matches(node, name)) continue;
        // The listing's own type saves a look for the common case.
        const bool regular = entry.type == EntryType::Regular ||
                             (entry.type == EntryType::Unsure && is_regular_file(entry_path(directory, name)));
        if (regular) search.matches.push_back({std::move(entry.name), usable});
    }
    std::sort(search.matches.begin(), search.matches.end(),
              [](const SearchMatch& a, const SearchMatch& b) { return a.name < b.name; });
    return 0;
}

bool next_match(DirectorySearch& search, SearchMatch& match) {
    if (search.next >= search.matches.size()) return false;
    match = search.matches[search.next++];
    return true;
}
