// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Expands an input name with "*" and "?" into the matching regular files of
// its directory. The directory is listed once, when the search starts, so the
// files a run creates are never matched.
#pragma once

#include <string>
#include <vector>

// A match, and whether its name can be used: not when it holds "\" or ":",
// which the DOS-style naming would take apart into a directory and another
// file, nor when the system cannot be given it.
struct SearchMatch {
    std::string name;
    bool usable = true;
};

struct DirectorySearch {
    std::vector<SearchMatch> matches;  // in ascending byte order of their names
    std::size_t next = 0;
};

// Lists the directory part of `pattern` ("\" read as "/", empty meaning the
// current directory) and keeps the regular files whose names match its last
// component. A name that cannot be used is kept only when it looks like a
// picture, so that it can be reported. Returns 0, also when nothing matches
// or the directory does not exist, or the system's number when the
// directory cannot be listed.
[[nodiscard]] int start_search(const std::string& pattern, DirectorySearch& search);

// The next match, false when there is none.
[[nodiscard]] bool next_match(DirectorySearch& search, SearchMatch& match);

// Glob matching: "*" any run of characters, "?" one character (one UTF-8
// sequence, or one byte that begins none); letters match without regard to
// case, by Unicode's simple case folding.
[[nodiscard]] bool name_matches(const std::string& pattern, const std::string& name);
