// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Runs stored inputs through a fuzz target without libFuzzer: every file
// named, and every file in every directory named (names beginning with "."
// left out), in byte order. Each input is named before it runs, so that the
// one that ends the program is the last one named. A broken invariant or a
// sanitizer report ends the program abnormally; a name that cannot be read,
// or nothing to replay at all (a wrong path, most likely), exits 2; a clean
// replay exits 0.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool is_directory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool list_inputs(const std::string& path, std::vector<std::string>& inputs) {
    if (!is_directory(path)) {
        inputs.push_back(path);
        return true;
    }
    DIR* dir = opendir(path.c_str());
    if (!dir) return false;
    std::vector<std::string> names;
    while (dirent* e = readdir(dir))
        if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) inputs.push_back(path + "/" + name);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        if (!list_inputs(argv[i], inputs)) {
            std::fprintf(stderr, "cannot list %s\n", argv[i]);
            return 2;
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs to replay\n");
        return 2;
    }
    for (const std::string& path : inputs) {
        std::fprintf(stderr, "replaying %s\n", path.c_str());
        std::ifstream f(path, std::ios::binary);
        if (!f) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 2;
        }
        std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        // A valid pointer even for an empty input, as libFuzzer passes.
        data.reserve(1);
        LLVMFuzzerTestOneInput(data.data(), data.size());
    }
    std::printf("replayed %zu input(s)\n", inputs.size());
    return 0;
}
