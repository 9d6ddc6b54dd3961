// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The directory search: one listing at the start, a case-blind glob, the
// matches in byte order.
#include "driver/directory_search.h"

#include <algorithm>
#include <cerrno>

#include "driver/file_names.h"
#include "shared/utf8.h"
#include "platform/platform.h"

bool name_matches(const std::string& pattern, const std::string& name) {
    // Iterative matching with one backtrack point for the last "*". The name
    // is walked a character at a time, so "?" and "*" never take part of one.
    std::size_t p = 0, n = 0, star = std::string::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n += character_length(name, n);
        } else if (p < pattern.size() && to_lower_ascii(pattern[p]) == to_lower_ascii(name[n])) {
            ++p;
            ++n;
        } else if (star != std::string::npos) {
            p = star + 1;
            resume += character_length(name, resume);
            n = resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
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
