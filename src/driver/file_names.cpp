// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// DOS-style name helpers and the case rule of supplied extensions.
#include "driver/file_names.h"

// Cuts DOS-style names into directory, last component and extension by scanning backwards from the
// end, and builds new names from the pieces. node_start supplies the cut for both file_node and
// file_directory, so directory plus node always gives the name back. extension_dot does the same
// for the two functions that change an extension. All of it is work on strings; no file is looked
// up.
bool is_separator(char c) { return SEPARATOR_CHARACTERS.find(c) != std::string_view::npos; }

static std::size_t node_start(const std::string& name) {
    std::size_t i = name.size();
    while (i > 0 && !is_separator(name[i - 1])) --i;
    return i;
}

std::string file_extension(const std::string& name) {
    for (std::size_t i = name.size(); i > 0; --i) {
        char c = name[i - 1];
        if (is_separator(c)) return "";
        // Here i is one past the dot, so the copy starts just after it: "PIC.JPEG" gives "JPE",
        // and "PIC." gives an empty string because substr accepts a start equal to the size.
        if (c == '.') return name.substr(i, 3);
    }
    return "";
}

std::string file_node(const std::string& name) { return name.substr(node_start(name)); }

std::string file_directory(const std::string& name) { return name.substr(0, node_start(name)); }

// Position of the "." that begins the extension, or npos. A ":" does not end
// the search here, unlike in file_extension.
static std::size_t extension_dot(const std::string& name) {
    for (std::size_t i = name.size(); i > 0; --i) {
        char c = name[i - 1];
        if (c == '\\' || c == '/') return std::string::npos;
        if (c == '.') return i - 1;
    }
    return std::string::npos;
}

std::string change_extension(const std::string& name, const std::string& extension) {
    std::size_t dot = extension_dot(name);
    std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    return extension.empty() ? stem : stem + "." + extension;
}

std::string make_path(const std::string& directory, const std::string& file) {
    // An empty directory gets no backslash, which would turn a relative name into one at the root;
    // "C:" also stays as it is, giving "C:PIC.ART".
    if (directory.empty() || is_separator(directory.back())) return directory + file;
    return directory + "\\" + file;
}

std::string change_to_supplied_extension(const std::string& name, const std::string& extension) {
    std::size_t dot = extension_dot(name);
    std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    // Only the last component without its old extension decides the case: "c:\pics\PIC.art" with
    // "wpg" becomes "c:\pics\PIC.WPG". A stem without letters, such as "123", also gets upper
    // case.
    std::size_t start = stem.size();
    while (start > 0 && !is_separator(stem[start - 1])) --start;
    bool has_lower = false;
    for (std::size_t i = start; i < stem.size(); ++i) has_lower |= stem[i] >= 'a' && stem[i] <= 'z';
    return change_extension(name, has_lower ? to_lower_ascii(extension) : to_upper_ascii(extension));
}

std::string to_upper_ascii(std::string s) {
    for (char& c : s) c = to_upper_ascii(c);
    return s;
}

std::string to_lower_ascii(std::string s) {
    for (char& c : s) c = to_lower_ascii(c);
    return s;
}

bool equals_ignore_case(const std::string& a, const std::string& b) {
    return to_lower_ascii(a) == to_lower_ascii(b);
}

bool has_wildcard(const std::string& s) { return s.find_first_of(WILDCARD_CHARACTERS) != std::string::npos; }

bool is_picture_extension(const std::string& extension) {
    std::string lower = to_lower_ascii(extension);
    return lower == "art" || lower == "mac" || lower == "pub";
}
