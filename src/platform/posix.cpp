// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The POSIX side of the platform layer's streams, files and listings, for
// Linux and for Emscripten; the start-up, the messages and the clean-up on
// an ending signal are in process_posix.cpp.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <vector>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include "platform/platform.h"
#include "platform/posix_side.h"
#include "platform/system_side.h"

// Emscripten under Node keeps a position for every file it opened, a FIFO's
// too: it reads and writes there (pread, pwrite), which a FIFO refuses with
// ESPIPE, and a seek merely moves it. A FIFO's descriptor is marked as one
// without positions, as the standard streams are, and its seeks fail as
// the system's lseek fails them.
#if defined(__EMSCRIPTEN__)
static bool is_fifo(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
}

static void read_and_write_in_order(int fd) {
    if (is_fifo(fd)) EM_ASM({ FS.getStream($0).seekable = false; }, fd);
}
#else
// The system's own reads, writes and seeks treat a FIFO right.
static bool is_fifo(int) { return false; }
static void read_and_write_in_order(int) {}
#endif

int seek_system_stream(std::FILE* stream, long offset) {
    if (is_fifo(fileno(stream))) {
        // fseek writes out what the stream holds before the lseek fails.
        if (std::fflush(stream) != 0) return -1;
        errno = ESPIPE;
        return -1;
    }
    return std::fseek(stream, offset, SEEK_SET);
}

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

// The opened descriptor as an output: its file's identity and links, and
// a stream over it that blocks again for the writes.
int take_output(int fd, bool created, OpenedOutput& output) {
    struct stat st;
    std::FILE* f = nullptr;
    if (fstat(fd, &st) == 0) {
        read_and_write_in_order(fd);
        // A new file cannot be a FIFO: it was opened blocking already.
        if (created || fcntl(fd, F_SETFL, 0) == 0) f = fdopen(fd, "wb");
    }
    if (!f) {
        const int failure = errno ? errno : EINVAL;
        ::close(fd);
        return failure;
    }
    output.stream = f;
    output.identity = identity_from(st);
    output.created = created;
    output.regular = S_ISREG(st.st_mode);
    output.several_links = st.st_nlink > 1;
    return 0;
}

}  // namespace

int open_system_output(const std::string& path, OpenedOutput& output) {
    std::string name = path;
    int links = 0;
    for (int attempt = 0; attempt < MAX_OUTPUT_ATTEMPTS; ++attempt) {
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) return take_output(fd, true, output);
        if (errno != EEXIST) return errno;
        fd = ::open(name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK);
        if (fd >= 0) return take_output(fd, false, output);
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

// Whether a listing's DT_REG can be taken at its word. Emscripten's listing
// (of its own file systems; Node's files are listed below) gives it to
// every entry that is no directory, link or device, FIFOs too, and an open
// of a FIFO waits for its other end.
#if defined(__EMSCRIPTEN__)
constexpr bool listing_tells_regular_files = false;
#else
constexpr bool listing_tells_regular_files = true;
#endif

// Under Node, where the files are the host's own (NODERAWFS), Emscripten
// gives Node every name as a UTF-8 string: its listing finds no file under
// a name that is not UTF-8, and fails as a whole with ENOENT, as if there
// were no directory. Node's own listing takes and gives the names as bytes
// (Buffer): it lists every entry, with a type that tells a FIFO from a
// regular file, and marks each name that cannot reach its file through
// Emscripten's calls, whose type it then looks up itself.
#if defined(__EMSCRIPTEN__)

EM_JS(bool, files_are_nodes, (), { return typeof NODERAWFS != 'undefined'; });

// Lists the directory named by the `length` bytes at `directory` and keeps
// the listing for take_node_listing: per entry a kind ('r' a regular file,
// 'o' something else, 'u' not known without a look), 'n' for a name that
// cannot be given to Emscripten or '-', the name, a NUL. Returns its size
// in bytes, or the failure's number negated.
EM_JS(int, list_node_directory, (const char* directory, size_t length), {
    var fs = require('fs');
    var path = Buffer.from(HEAPU8.subarray(directory, directory + length));
    var entries;
    try {
        entries = fs.readdirSync(length ? path : '.', {encoding: 'buffer', withFileTypes: true});
    } catch (e) {
        return -(ERRNO_CODES[e.code] || ERRNO_CODES['EIO']);
    }
    var parts = [];
    for (var entry of entries) {
        var name = entry.name;
        var reachable = Buffer.from(name.toString('utf8'), 'utf8').equals(name);
        var known = entry.isFile() || entry.isDirectory() || entry.isFIFO() || entry.isSocket() ||
                    entry.isCharacterDevice() || entry.isBlockDevice();
        var kind = entry.isFile() ? 'r' : known ? 'o' : 'u';
        if (!reachable && kind == 'u') {
            try {
                var status = fs.statSync(Buffer.concat([path, name]), {throwIfNoEntry: false});
                kind = status && status.isFile() ? 'r' : 'o';
            } catch (e) {
                kind = 'o';
            }
        }
        parts.push(Buffer.from(kind + (reachable ? '-' : 'n')), name, Buffer.alloc(1));
    }
    Module['nodeListing'] = Buffer.concat(parts);
    return Module['nodeListing'].length;
});

EM_JS(void, take_node_listing, (char* to), {
    HEAPU8.set(Module['nodeListing'], to);
    delete Module['nodeListing'];
});

// True where the files are Node's, with `failure` the listing's status.
static bool listed_by_node(const std::string& directory, std::vector<DirectoryEntry>& entries, int& failure) {
    if (!files_are_nodes()) return false;
    const int size = list_node_directory(directory.data(), directory.size());
    if (size < 0) {
        failure = -size;
        return true;
    }
    std::vector<char> listing(static_cast<std::size_t>(size));
    take_node_listing(listing.data());
    for (std::size_t at = 0; at < listing.size();) {
        const char kind = listing[at];
        const bool reachable = listing[at + 1] != 'n';
        std::string name(listing.data() + at + 2);
        at += name.size() + 3;
        const EntryType type = kind == 'r' ? EntryType::Regular : kind == 'o' ? EntryType::Other : EntryType::Unsure;
        entries.push_back({std::move(name), type, reachable});
    }
    failure = 0;
    return true;
}

#else
static bool listed_by_node(const std::string&, std::vector<DirectoryEntry>&, int&) { return false; }
#endif

int list_directory(const std::string& directory, std::vector<DirectoryEntry>& entries) {
    entries.clear();
    if (int failure = 0; listed_by_node(directory, entries, failure)) return failure;
    errno = 0;
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return errno ? errno : ENOENT;
    // readdir leaves errno alone at the end of the listing and sets it on a
    // failure part-way through.
    for (errno = 0; dirent* entry = readdir(dir); errno = 0) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const EntryType type =
            entry->d_type == DT_REG ? (listing_tells_regular_files ? EntryType::Regular : EntryType::Unsure)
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
