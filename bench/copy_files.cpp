// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The floor of an archive run: copies every file of a directory whose name
// ends in EXTENSION into another directory, each with open, read, create,
// write and close and nothing else, as a converter that did no work would.
//
//   copy_files FROM TO EXTENSION      (e.g. copy_files in out .art)
//
// Each file is read whole into one buffer kept for the run, so no file costs
// an allocation.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool ends_with(const char* name, const char* ending) {
    const std::size_t n = std::strlen(name), e = std::strlen(ending);
    return n >= e && strcasecmp(name + n - e, ending) == 0;
}

bool copy_file(const std::string& from, const std::string& to, std::vector<char>& buffer) {
    const int in = open(from.c_str(), O_RDONLY);
    if (in < 0) return false;
    std::size_t size = 0;
    for (ssize_t got; (got = read(in, buffer.data() + size, buffer.size() - size)) > 0;) {
        size += static_cast<std::size_t>(got);
        if (size == buffer.size()) buffer.resize(buffer.size() * 2);
    }
    close(in);
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0) return false;
    const bool written = write(out, buffer.data(), size) == static_cast<ssize_t>(size);
    return close(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FROM TO EXTENSION\n", argv[0]);
        return 2;
    }
    DIR* dir = opendir(argv[1]);
    if (!dir) {
        std::perror(argv[1]);
        return 1;
    }
    std::vector<char> buffer(1 << 20);
    int failures = 0;
    while (dirent* entry = readdir(dir)) {
        if (!ends_with(entry->d_name, argv[3])) continue;
        const std::string name = entry->d_name;
        if (!copy_file(std::string(argv[1]) + "/" + name, std::string(argv[2]) + "/" + name, buffer)) {
            std::perror(name.c_str());
            ++failures;
        }
    }
    closedir(dir);
    return failures ? 1 : 0;
}
