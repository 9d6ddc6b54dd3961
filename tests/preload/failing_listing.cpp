// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Preloaded into the program under test: the listing of one directory fails
// with EIO after its first entry, as a failing disk or network file system
// does part-way. PIXSHIFT_FAILING_LISTING names the directory exactly as the
// program opens it; every other directory lists as usual.
#include <dirent.h>
#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

DIR* failing_directory = nullptr;
int entries_given = 0;

template <typename Function>
Function next_definition(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

template <typename Entry>
Entry* fail_after_first(DIR* dir, Entry* (*real)(DIR*)) {
    if (dir == failing_directory && entries_given++ >= 1) {
        errno = EIO;
        return nullptr;
    }
    return real(dir);
}

}  // namespace

extern "C" DIR* opendir(const char* name) {
    static auto real = next_definition<DIR* (*)(const char*)>("opendir");
    DIR* dir = real(name);
    const char* failing = std::getenv("PIXSHIFT_FAILING_LISTING");
    if (dir && failing && std::strcmp(name, failing) == 0) {
        failing_directory = dir;
        entries_given = 0;
    }
    return dir;
}

extern "C" dirent* readdir(DIR* dir) {
    static auto real = next_definition<dirent* (*)(DIR*)>("readdir");
    return fail_after_first(dir, real);
}

extern "C" dirent64* readdir64(DIR* dir) {
    static auto real = next_definition<dirent64* (*)(DIR*)>("readdir64");
    return fail_after_first(dir, real);
}
