// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Preloaded into the program under test: the disk under one file fills up or
// stops answering while the program writes it through a stream.
// PIXSHIFT_FULL_FILE is a shell pattern (fnmatch) of the file's absolute
// path. With PIXSHIFT_FULL_AFTER=N the disk takes N bytes of the file's
// writes (fwrite) and refuses the rest with ENOSPC; with PIXSHIFT_STALLED
// set it takes everything, but the first flush (fflush) that writes the
// file out never returns, so that only a signal ends the program there.
#include <dlfcn.h>
#include <fnmatch.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

template <typename Function>
Function next_definition(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool writes_the_file(std::FILE* stream) {
    const char* pattern = std::getenv("PIXSHIFT_FULL_FILE");
    if (!pattern || !stream) return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fileno(stream));
    char path[PATH_MAX];
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length < 0) return false;
    path[length] = '\0';
    return fnmatch(pattern, path, 0) == 0;
}

std::size_t bytes_taken = 0;

}  // namespace

extern "C" std::size_t fwrite(const void* data, std::size_t size, std::size_t count, std::FILE* stream) {
    static auto real = next_definition<std::size_t (*)(const void*, std::size_t, std::size_t, std::FILE*)>("fwrite");
    const char* after = std::getenv("PIXSHIFT_FULL_AFTER");
    if (!after || size == 0 || !writes_the_file(stream)) return real(data, size, count, stream);
    const std::size_t room = static_cast<std::size_t>(std::strtoul(after, nullptr, 10)) - bytes_taken;
    const std::size_t fitting = count * size <= room ? count : room / size;
    const std::size_t written = real(data, size, fitting, stream);
    bytes_taken += written * size;
    if (written < count) errno = ENOSPC;
    return written;
}

extern "C" int fflush(std::FILE* stream) {
    static auto real = next_definition<int (*)(std::FILE*)>("fflush");
    const int result = real(stream);
    if (std::getenv("PIXSHIFT_STALLED") && writes_the_file(stream))
        for (;;) pause();
    return result;
}
