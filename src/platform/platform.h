// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The system's side of the converter: streams, directory listings, file
// identity and links, and the names the system gets. What only the programs
// around it need (start-up, messages, the pager's keyboard, signals) is in
// platform/process.h; every call into the system lives behind the two.
#pragma once

#include <compare>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Size of the buffer every opened stream gets.
inline constexpr std::size_t STREAM_BUFFER_SIZE = 8192;

// Opens `path` with `mode` "rb" or "wb" as a fully buffered stream with a
// buffer of its own, and keeps it on the list of open streams. The open
// never waits: an output FIFO without a reader fails with ENXIO. errno is
// cleared first, so a failure leaves the system's own number (or 0).
[[nodiscard]] std::FILE* open_stream(const std::string& path, const char* mode);

// Creates a new, empty file under a name of its own in the directory of
// the system path `beside`, and opens it for writing as open_stream does;
// `created` receives its path. Null, with errno set, when none can be made.
// On POSIX a signal that ends the process removes the file first, until
// move_over or remove_file takes it away; a process has one such file.
[[nodiscard]] std::FILE* create_stream_beside(const std::string& beside, std::string& created);

// Gives the file `from` the name `to` in one step, replacing a file of that
// name. 0, or the system's number.
[[nodiscard]] int move_over(const std::string& from, const std::string& to);

// Removes the file `path`; 0, or the system's number.
int remove_file(const std::string& path);

// What tells one file from another: device and inode on POSIX, volume
// serial number and file index on Windows.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t index = 0;
    auto operator<=>(const FileIdentity&) const = default;
};

// An output as its open found it: the file the stream writes, judged by
// what was opened rather than by the name, which another process may swap.
struct OpenedOutput {
    std::FILE* stream = nullptr;
    bool created = false;        // nothing was at the name: the file is new
    bool regular = false;        // a regular file, which emptying truncates
    // Of a file that was there already only: a new one needs no judging.
    FileIdentity identity;
    bool several_links = false;  // one of several hard links
    bool through_link = false;   // reached through a symbolic link at the name
    std::string reached_path;    // where the links lead, when through one
};

// Opens the output `path` for writing as open_stream(path, "wb") does, but
// without emptying a file that is there: a missing one is created
// exclusively (anything appearing meanwhile is opened as existing), an
// existing one is opened as it is, a symbolic link at the name is followed
// one link at a time, each judged by the name it leads to. The open never
// waits on a FIFO. Returns 0, or the system's number with nothing created
// or changed.
[[nodiscard]] int open_output(const std::string& path, OpenedOutput& output);

// Empties an output that open_output found existing, once it has been
// judged: a regular file is truncated, anything else (a FIFO, a device) is
// left as it is. 0, or the system's number.
[[nodiscard]] int empty_output(const OpenedOutput& output);

// When the entries of a directory last changed, and when that was asked,
// in nanoseconds of the system's clock: a listing taken while `changed` is
// recent may miss a change within the same tick of the file system's clock.
struct DirectoryStamp {
    std::int64_t changed = 0;
    std::int64_t asked = 0;
};

// The stamp of `directory` ("" for the current one); false when it has none.
[[nodiscard]] bool directory_stamp(const std::string& directory, DirectoryStamp& stamp);

// Closes a stream from open_stream and frees its buffer; returns fclose's result.
int close_stream(std::FILE* stream);

// Closes every stream still open, the newest first.
void close_all_streams();

// Moves an output stream to `offset` bytes from its start, writing out what
// it holds first. Returns 0, or -1 with errno as the failure left it (0 when
// the system set none): a failed write of the held bytes fails the move, as
// on POSIX, also where the C runtime's fseek reports success.
[[nodiscard]] int seek_stream(std::FILE* stream, long offset);

// Writes `size` bytes over an output stream's content at `offset` bytes from
// its start, after writing out what it holds, and leaves the stream where it
// was. Returns 0, or -1 with errno as the failure left it (0 when the system
// set none), as seek_stream does.
[[nodiscard]] int write_stream_at(std::FILE* stream, long offset, const void* bytes, std::size_t size);

// Writes out what the stream holds, as fflush does. Returns 0, or EOF with
// errno as the failure left it (0 when the system set none); a pipe whose
// reader went away is EPIPE on every system.
int flush_stream(std::FILE* stream);

// The name as the system knows it: on POSIX every "\\" becomes "/"; on
// Windows both are separators already.
[[nodiscard]] std::string system_path(std::string name);

// The path of an entry of a listed directory (a system path, "" or ending
// in a separator): the name goes to the system as listed. On Windows it is
// a full path the system takes as it is ("\\?\"), so that a listed NUL.MAC
// is that file and not the null device, and "A.ART " is not A.ART.
[[nodiscard]] std::string entry_path(const std::string& directory, const std::string& name);

// The name under which the system keeps the file a path opens: on Windows
// the full path with the trailing dots and spaces of its last component
// dropped, as the system drops them ("OTHER.ART. " is OTHER.ART); on POSIX
// the path itself.
[[nodiscard]] std::string name_the_system_keeps(const std::string& path);

// What the listing says of an entry: a regular file, something else, or
// not known without a look (a link, or a file system that gives no type).
enum class EntryType { Regular, Other, Unsure };

struct DirectoryEntry {
    std::string name;
    EntryType type = EntryType::Unsure;
    // False for a name that no call of the system can be given, so that the
    // file is listed but cannot be opened: under Node, a name that is not
    // UTF-8. The type of such an entry is always known.
    bool reachable = true;
};

// True for a regular file, symbolic links followed.
[[nodiscard]] bool is_regular_file(const std::string& path);

// Every entry of `directory` ("" for the current one) but "." and "..", in
// the system's order, the unreachable ones too. Returns 0, or the system's
// number when the directory cannot be listed (ENOENT when it does not
// exist), also part-way through.
[[nodiscard]] int list_directory(const std::string& directory, std::vector<DirectoryEntry>& entries);

// The length in bytes of the file an input stream reads, told by seeking
// to its end and back: the stream reads on where it stood. -1 when the
// stream cannot seek, or the length does not fit a long.
[[nodiscard]] long stream_length(std::FILE* stream);

// The identity of the file a stream reads, or of the file a path names
// (links followed); false when there is none.
[[nodiscard]] bool identity_of(std::FILE* stream, FileIdentity& identity);
[[nodiscard]] bool identity_of(const std::string& path, FileIdentity& identity);

// True when `path` itself is a symbolic link (on Windows, a reparse point:
// a symbolic link or a junction), whether or not it leads anywhere.
[[nodiscard]] bool is_symbolic_link(const std::string& path);

// The directory part of a system path, up to and including its last
// separator; empty for a name in the current directory.
[[nodiscard]] std::string system_directory(const std::string& path);
