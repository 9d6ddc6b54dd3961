// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The POSIX side of the platform layer's streams, files and listings, for
// Linux and for Emscripten; what differs between the two is in
// native_posix.cpp and emscripten.cpp. The start-up, the messages and the
// clean-up on an ending signal are in process_posix.cpp.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <vector>

#include "platform/platform.h"
#include "platform/posix_side.h"
#include "platform/system_side.h"

// pwrite leaves the descriptor's position, and with it the stream's, where
// it is: no seek there and back, each of which would write out the stream.
int write_system_stream_at(std::FILE* stream, long offset, const void* bytes, std::size_t size) {
    const int fd = fileno(stream);
    if (fd < 0) return write_stream_at_by_seeking(stream, offset, bytes, size);
    if (std::fflush(stream) != 0) return -1;
    const auto* at = static_cast<const char*>(bytes);
    while (size > 0) {
        errno = 0;
        const ssize_t written = pwrite(fd, at, size, offset);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return -1;
        at += written;
        size -= static_cast<std::size_t>(written);
        offset += written;
    }
    return 0;
}

// Opens like fopen with "rb" or "wb", but never waits in the open: a FIFO
// without a partner would hold it forever. The descriptor blocks again for
// the reads and writes.
std::FILE* open_system_stream(const std::string& path, const char* mode) {
    const bool writing = mode[0] == 'w';
    const int flags = (writing ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY) | O_NONBLOCK;
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return nullptr;
    read_and_write_in_order(fd);
    // No other status flag was asked for, so clearing them all clears O_NONBLOCK.
    std::FILE* f = fcntl(fd, F_SETFL, 0) == 0 ? fdopen(fd, mode) : nullptr;
    if (!f) {
        const int failure = errno;
        ::close(fd);
        errno = failure;
    }
    return f;
}

static FileIdentity identity_from(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

namespace {

// Links followed from an output's name, as the system's own limit on a
// path's links; and opens tried while other processes keep making and
// removing the name.
constexpr int MAX_OUTPUT_LINKS = 40;
constexpr int MAX_OUTPUT_ATTEMPTS = 100;

// Where the symbolic link `link` leads, relative to the link's own
// directory unless absolute; empty with errno set when it cannot be read.
std::string link_target(const std::string& link) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = readlink(link.c_str(), buffer.data(), buffer.size());
        if (length <= 0) return {};
        if (static_cast<std::size_t>(length) < buffer.size()) {
            const std::string target(buffer.data(), static_cast<std::size_t>(length));
            return target.front() == '/' ? target : system_directory(link) + target;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// A file that O_EXCL created is new: the open cannot have met a FIFO, so it
// needs neither the non-blocking open nor the flag calls after it, and
// nothing is judged of it.
int take_created_output(std::FILE* f, OpenedOutput& output) {
    output.stream = f;
    output.created = true;
    output.regular = true;
    return 0;
}

// An existing file opened without waiting: its identity and links, and a
// stream over it that blocks again for the writes.
int take_existing_output(int fd, OpenedOutput& output) {
    struct stat st;
    std::FILE* f = nullptr;
    if (fstat(fd, &st) == 0) {
        read_and_write_in_order(fd);
        // No other status flag was asked for, so clearing them all clears O_NONBLOCK.
        if (fcntl(fd, F_SETFL, 0) == 0) f = fdopen(fd, "wb");
    }
    if (!f) {
        const int failure = errno ? errno : EINVAL;
        ::close(fd);
        return failure;
    }
    output.stream = f;
    output.regular = S_ISREG(st.st_mode);
    output.identity = identity_from(st);
    output.several_links = st.st_nlink > 1;
    return 0;
}

}  // namespace

int open_system_output(const std::string& path, OpenedOutput& output) {
    std::string name = path;
    int links = 0;
    for (int attempt = 0; attempt < MAX_OUTPUT_ATTEMPTS; ++attempt) {
        if (std::FILE* created = std::fopen(name.c_str(), "wbx")) return take_created_output(created, output);
        if (errno != EEXIST) return errno;
        const int fd = ::open(name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK);
        if (fd >= 0) return take_existing_output(fd, output);
        if (errno == ENOENT) continue;  // removed meanwhile: create it after all
        if (errno != ELOOP) return errno;
        // A symbolic link: its target is opened next, and judged by its name.
        const std::string target = link_target(name);
        if (target.empty()) {
            if (errno == ENOENT || errno == EINVAL) continue;  // replaced meanwhile
            return errno;
        }
        if (++links > MAX_OUTPUT_LINKS) return ELOOP;
        name = target;
        output.through_link = true;
        output.reached_path = name;
    }
    return EAGAIN;
}

int empty_output(const OpenedOutput& output) {
    if (!output.regular) return 0;
    return ftruncate(fileno(output.stream), 0) == 0 ? 0 : errno;
}

void clear_error_number() { errno = 0; }

int error_number_left() { return errno; }

std::string system_path(std::string name) {
    for (char& c : name)
        if (c == '\\') c = '/';
    return name;
}

std::string entry_path(const std::string& directory, const std::string& name) { return directory + name; }

std::string name_the_system_keeps(const std::string& path) { return path; }

bool is_regular_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int list_by_readdir(const std::string& directory, EntryType listed_regular, std::vector<DirectoryEntry>& entries) {
    errno = 0;
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return errno ? errno : ENOENT;
    // readdir leaves errno alone at the end of the listing and sets it on a
    // failure part-way through.
    for (errno = 0; dirent* entry = readdir(dir); errno = 0) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const EntryType type =
            entry->d_type == DT_REG ? listed_regular
            : entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN ? EntryType::Unsure
                                                                    : EntryType::Other;
        entries.push_back({std::move(name), type});
    }
    int failure = errno;
    closedir(dir);
    if (failure) entries.clear();
    return failure;
}

bool identity_of(std::FILE* stream, FileIdentity& identity) {
    struct stat st;
    if (fstat(fileno(stream), &st) != 0) return false;
    identity = identity_from(st);
    return true;
}

bool identity_of(const std::string& path, FileIdentity& identity) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    identity = identity_from(st);
    return true;
}

bool is_symbolic_link(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool directory_stamp(const std::string& directory, DirectoryStamp& stamp) {
    struct stat st;
    timespec now;
    if (stat(directory.empty() ? "." : directory.c_str(), &st) != 0 || clock_gettime(CLOCK_REALTIME, &now) != 0)
        return false;
    const auto nanoseconds = [](const timespec& t) { return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; };
    stamp.changed = std::max(nanoseconds(st.st_mtim), nanoseconds(st.st_ctim));
    stamp.asked = nanoseconds(now);
    return true;
}

std::string system_directory(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }
