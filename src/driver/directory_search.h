// Expands an input name with "*" and "?" into the matching regular files of
// its directory. The directory is listed once, when the search starts, so the
// files a run creates are never matched.
#pragma once

#include <string>
#include <vector>

struct DirectorySearch {
    std::vector<std::string> matches;  // names in ascending byte order
    std::size_t next = 0;
};

// Lists the directory part of `pattern` ("\" read as "/", empty meaning the
// current directory) and keeps the regular files whose names match its last
// component. False when nothing matches.
[[nodiscard]] bool start_search(const std::string& pattern, DirectorySearch& search);

// The next match's name, false when there is none.
[[nodiscard]] bool next_match(DirectorySearch& search, std::string& name);

// Glob matching: "*" any run of characters, "?" one character; letters a-z
// match without regard to case.
[[nodiscard]] bool name_matches(const std::string& pattern, const std::string& name);
