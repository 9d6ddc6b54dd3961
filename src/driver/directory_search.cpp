#include "driver/directory_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "driver/file_names.h"

namespace {

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_regular_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool name_matches(const std::string& pattern, const std::string& name) {
    // Iterative matching with one backtrack point for the last "*".
    std::size_t p = 0, n = 0, star = std::string::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool start_search(const std::string& pattern, DirectorySearch& search) {
    search = DirectorySearch{};
    std::string directory = system_path(file_directory(pattern));
    std::string node = file_node(pattern);
    if (node.empty()) return false;
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return false;
    bool pattern_is_hidden = node[0] == '.';
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name[0] == '.' && !pattern_is_hidden) continue;
        // "\" and ":" separate names in this program's naming: a name that
        // holds one would be taken apart into a directory and another file.
        if (name.find_first_of("\\:") != std::string::npos) continue;
        if (!name_matches(node, name)) continue;
        // The entry's own type saves a stat for the common case; links and
        // file systems that give no type are looked at.
        bool regular = entry->d_type == DT_REG ||
                       ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) && is_regular_file(directory + name));
        if (!regular) continue;
        search.matches.push_back(std::move(name));
    }
    closedir(dir);
    std::sort(search.matches.begin(), search.matches.end());
    return !search.matches.empty();
}

bool next_match(DirectorySearch& search, std::string& name) {
    if (search.next >= search.matches.size()) return false;
    name = search.matches[search.next++];
    return true;
}
