// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The parts of the POSIX side that differ under Emscripten: FIFOs, the
// listings, the pager's keys and the error numbers the messages show.
#include <emscripten.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix_side.h"
#include "platform/process.h"
#include "platform/system_side.h"

// Emscripten under Node keeps a position for every file it opened, a FIFO's
// too: it reads and writes there (pread, pwrite), which a FIFO refuses with
// ESPIPE, and a seek merely moves it. A FIFO's descriptor is marked as one
// without positions, as the standard streams are, and its seeks fail as
// the system's lseek fails them.

namespace {

bool is_fifo(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
}

}  // namespace

void read_and_write_in_order(int fd) {
    if (is_fifo(fd)) EM_ASM({ FS.getStream($0).seekable = false; }, fd);
}

int seek_system_stream(std::FILE* stream, long offset) {
    if (is_fifo(fileno(stream))) {
        // fseek writes out what the stream holds before the lseek fails.
        if (std::fflush(stream) != 0) return -1;
        errno = ESPIPE;
        return -1;
    }
    return std::fseek(stream, offset, SEEK_SET);
}

// Under Node, where the files are the host's own (NODERAWFS), Emscripten
// gives Node every name as a UTF-8 string: its listing finds no file under
// a name that is not UTF-8, and fails as a whole with ENOENT, as if there
// were no directory. Node's own listing takes and gives the names as bytes
// (Buffer): it lists every entry, with a type that tells a FIFO from a
// regular file, and marks each name that cannot reach its file through
// Emscripten's calls, whose type it then looks up itself.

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

namespace {

// Lists `directory` through Node, with its status.
int list_by_node(const std::string& directory, std::vector<DirectoryEntry>& entries) {
    const int size = list_node_directory(directory.data(), directory.size());
    if (size < 0) return -size;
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
    return 0;
}

}  // namespace

// Emscripten's listing of its own file systems gives DT_REG to every entry
// that is no directory, link or device, FIFOs too, and an open of a FIFO
// waits for its other end: such an entry needs a look.
int list_directory(const std::string& directory, std::vector<DirectoryEntry>& entries) {
    entries.clear();
    return files_are_nodes() ? list_by_node(directory, entries) : list_by_readdir(directory, EntryType::Unsure, entries);
}

// Standard input is always read as from a pipe: Node hands the program
// bytes, with no terminal to set and no poll to wait on.
int read_key_without_echo() { return as_pager_key(read_piped_key(read_input_byte)); }

namespace {

struct ErrorNumber {
    int system;  // Emscripten's (WASI's)
    int on_linux;
};

// Every number that opening, reading, writing, seeking or closing a file or
// a standard stream, or listing a directory, can fail with, over Node's
// file system.
constexpr ErrorNumber linux_error_numbers[] = {
    {EPERM, 1}, {ENOENT, 2}, {EINTR, 4}, {EIO, 5}, {ENXIO, 6}, {EBADF, 9}, {EAGAIN, 11},
    {ENOMEM, 12}, {EACCES, 13}, {EFAULT, 14}, {EBUSY, 16}, {EEXIST, 17}, {EXDEV, 18}, {ENODEV, 19},
    {ENOTDIR, 20}, {EISDIR, 21}, {EINVAL, 22}, {ENFILE, 23}, {EMFILE, 24}, {ENOTTY, 25},
    {ETXTBSY, 26}, {EFBIG, 27}, {ENOSPC, 28}, {ESPIPE, 29}, {EROFS, 30}, {EMLINK, 31}, {EPIPE, 32},
    {ENAMETOOLONG, 36}, {ENOLCK, 37}, {ENOSYS, 38}, {ELOOP, 40}, {EOVERFLOW, 75}, {EILSEQ, 84},
    {EOPNOTSUPP, 95}, {ECONNRESET, 104}, {ESTALE, 116}, {EDQUOT, 122},
};

}  // namespace

int shown_error_number(int number) {
    for (const ErrorNumber& entry : linux_error_numbers)
        if (entry.system == number) return entry.on_linux;
    return number;
}
