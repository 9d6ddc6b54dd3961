// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The Win32 side of the platform layer's streams, files and listings. Names
// are UTF-8 inside the program and go to the system through the wide ("W")
// calls, so any name converts whatever the code page; the embedded manifest
// makes the C runtime's narrow calls UTF-8 as well. The console's side is in
// console_windows.cpp.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/system_side.h"
#include "platform/windows_side.h"

std::wstring wide(const std::string& text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, result.data(), length);
    return result;
}

std::string narrow(const wchar_t* text, int size) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string result(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, size, result.data(), length, nullptr, nullptr);
    if (size < 0) result.pop_back();  // the terminating zero was counted
    return result;
}

int errno_for(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_NO_MORE_FILES:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE: return ENOENT;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_ACCESS_DENIED:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_LOCK_VIOLATION:
    case ERROR_SHARING_VIOLATION:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
    case ERROR_FAIL_I24:
    case ERROR_DRIVE_LOCKED:
    case ERROR_SEEK_ON_DEVICE:
    case ERROR_NOT_LOCKED:
    case ERROR_LOCK_FAILED:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_INVALID_HANDLE:
    case ERROR_INVALID_TARGET_HANDLE:
    case ERROR_DIRECT_ACCESS_HANDLE: return EBADF;
    case ERROR_ARENA_TRASHED:
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_INVALID_BLOCK:
    case ERROR_NOT_ENOUGH_QUOTA: return ENOMEM;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED: return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_DIRECTORY: return ENOTDIR;
    default: return EINVAL;
    }
}

void clear_error_number() {
    errno = 0;
    _doserrno = 0;
}

int error_number_left() { return errno == EINVAL && _doserrno != 0 ? errno_for(_doserrno) : errno; }

namespace {

// A handle that closes itself.
struct FileHandle {
    HANDLE handle;
    explicit FileHandle(HANDLE h) : handle(h) {}
    ~FileHandle() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool valid() const { return handle != INVALID_HANDLE_VALUE; }
};

// Opens a file or directory for its attributes only: links are followed
// unless `follow` is false, and nobody else's access is ever blocked.
FileHandle open_for_information(const std::string& path, bool follow) {
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    return FileHandle(CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, flags, nullptr));
}

bool information_of(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
    return handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, &info) != 0;
}

FileIdentity identity_from(const BY_HANDLE_FILE_INFORMATION& info) {
    return {info.dwVolumeSerialNumber,
            (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool is_plain_file(const BY_HANDLE_FILE_INFORMATION& info) {
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

std::FILE* open_system_stream(const std::string& path, const char* mode) {
    return _wfopen(wide(path).c_str(), mode[0] == 'w' ? L"wb" : L"rb");
}

std::FILE* create_system_stream_in(const std::string& directory, std::string& created) {
    // A name of the process's number and a count, the first that is free.
    for (unsigned count = 0; count < 1000; ++count) {
        const std::string name =
            directory + ".pixshift-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(count);
        HANDLE handle = CreateFileW(wide(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            errno = errno_for(GetLastError());
            return nullptr;
        }
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_WRONLY);
        std::FILE* f = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
        if (!f) {
            if (fd >= 0) _close(fd);
            else CloseHandle(handle);
            DeleteFileW(wide(name).c_str());
            errno = ENOMEM;
            return nullptr;
        }
        created = name;
        return f;
    }
    errno = EEXIST;
    return nullptr;
}

int move_over(const std::string& from, const std::string& to) {
    return MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING) ? 0
                                                                                        : errno_for(GetLastError());
}

int remove_file(const std::string& path) { return DeleteFileW(wide(path).c_str()) ? 0 : errno_for(GetLastError()); }

namespace {

// Opens tried while other processes keep making and removing the name.
constexpr int MAX_OUTPUT_ATTEMPTS = 100;

// An output opened for writing: others may read and write it meanwhile, as
// with the C runtime's own opens.
HANDLE open_output_handle(const std::wstring& path, DWORD disposition, DWORD flags) {
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL | flags, nullptr);
}

// The file's own full name, every link resolved; empty when it has none.
std::string final_path_of(HANDLE handle) {
    std::vector<wchar_t> buffer(MAX_PATH);
    DWORD length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
    if (length >= buffer.size()) {
        buffer.resize(length + 1);
        length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
    }
    if (length == 0 || length >= buffer.size()) return {};
    return narrow(buffer.data(), static_cast<int>(length));
}

// The opened handle as an output: its file's identity and links, and a
// stream over it.
// A new file needs no judging, so nothing more is asked of it.
int take_output(HANDLE handle, bool created, bool through_link, OpenedOutput& output) {
    output.created = created;
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = !created && information_of(handle, info);
    output.regular = created || (known && is_plain_file(info) && GetFileType(handle) == FILE_TYPE_DISK);
    if (known) {
        output.identity = identity_from(info);
        output.several_links = info.nNumberOfLinks > 1;
    }
    output.through_link = through_link;
    if (through_link) output.reached_path = final_path_of(handle);
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_WRONLY);
    output.stream = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
    if (output.stream) return 0;
    if (fd >= 0) _close(fd);
    else CloseHandle(handle);
    return ENOMEM;
}

bool is_existing(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

}  // namespace

int open_system_output(const std::string& path, OpenedOutput& output) {
    const std::wstring name = wide(path);
    for (int attempt = 0; attempt < MAX_OUTPUT_ATTEMPTS; ++attempt) {
        HANDLE handle = open_output_handle(name, CREATE_NEW, 0);
        if (handle != INVALID_HANDLE_VALUE) return take_output(handle, true, false, output);
        if (!is_existing(GetLastError())) return errno_for(GetLastError());
        // There already: the name itself, not where a link at it leads.
        handle = open_output_handle(name, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
        if (handle == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_NOT_FOUND) continue;  // removed meanwhile: create it
            return errno_for(GetLastError());
        }
        BY_HANDLE_FILE_INFORMATION info;
        if (!information_of(handle, info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
            return take_output(handle, false, false, output);
        // A symbolic link or junction: the file it reaches, judged by its own
        // final name; a dangling one makes its target.
        CloseHandle(handle);
        handle = open_output_handle(name, OPEN_ALWAYS, 0);
        if (handle == INVALID_HANDLE_VALUE) return errno_for(GetLastError());
        return take_output(handle, !is_existing(GetLastError()), true, output);
    }
    return EAGAIN;
}

// The open left the file's position at its start.
int empty_output(const OpenedOutput& output) {
    if (!output.regular) return 0;
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(output.stream)));
    return SetEndOfFile(handle) ? 0 : errno_for(GetLastError());
}

int seek_system_stream(std::FILE* stream, long offset) { return std::fseek(stream, offset, SEEK_SET); }

// The C runtime has no positioned write.
int write_system_stream_at(std::FILE* stream, long offset, const void* bytes, std::size_t size) {
    return write_stream_at_by_seeking(stream, offset, bytes, size);
}

std::string system_path(std::string name) { return name; }

namespace {

// A path the system takes verbatim: no device names, no dropped trailing
// dots or spaces, no length limit.
constexpr wchar_t VERBATIM_PREFIX[] = L"\\\\?\\";
constexpr wchar_t VERBATIM_UNC_PREFIX[] = L"\\\\?\\UNC\\";
constexpr wchar_t DEVICE_PREFIX[] = L"\\\\.\\";
constexpr wchar_t NETWORK_PREFIX[] = L"\\\\";

bool starts_with(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

// The full path the system makes of a name: the current directory and drive
// filled in, "/" turned into "\", and the last component's trailing dots
// and spaces dropped.
std::wstring full_path(const std::wstring& name) {
    const DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (size == 0) return name;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return name;
    full.resize(length);
    return full;
}

std::wstring verbatim_directory(const std::string& directory) {
    std::wstring path = wide(directory);
    if (!starts_with(path, VERBATIM_PREFIX)) {
        path = full_path(path.empty() ? L"." : path);
        // A device path (\\.\D:\, or //?/D:/, which the system reads as
        // one) comes back full and in the system's form: only its prefix
        // changes. Every other "\\" path names a network share.
        const bool device = starts_with(path, DEVICE_PREFIX) || starts_with(path, VERBATIM_PREFIX);
        path = device                               ? VERBATIM_PREFIX + path.substr(4)
               : starts_with(path, NETWORK_PREFIX) ? VERBATIM_UNC_PREFIX + path.substr(2)
                                                   : VERBATIM_PREFIX + path;
    }
    if (path.back() != L'\\') path += L'\\';
    return path;
}

}  // namespace

std::string entry_path(const std::string& directory, const std::string& name) {
    return narrow(verbatim_directory(directory).c_str()) + name;
}

std::string name_the_system_keeps(const std::string& path) {
    const std::wstring name = wide(path);
    return starts_with(name, VERBATIM_PREFIX) ? path : narrow(full_path(name).c_str());
}

bool is_regular_file(const std::string& path) {
    FileHandle file = open_for_information(path, true);
    BY_HANDLE_FILE_INFORMATION info;
    return information_of(file.handle, info) && is_plain_file(info) && GetFileType(file.handle) == FILE_TYPE_DISK;
}

int list_directory(const std::string& directory, std::vector<DirectoryEntry>& entries) {
    entries.clear();
    WIN32_FIND_DATAW found;
    // Every entry, matched later by the program's own glob: the system's
    // wildcards would also match 8.3 short names.
    HANDLE search = FindFirstFileExW(wide(directory + "*").c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return errno_for(GetLastError());
    DWORD failure = ERROR_NO_MORE_FILES;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const DWORD attributes = found.dwFileAttributes;
        if (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
        const EntryType type = (attributes & FILE_ATTRIBUTE_DIRECTORY)       ? EntryType::Other
                               : (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? EntryType::Unsure
                                                                             : EntryType::Regular;
        entries.push_back({narrow(name.c_str()), type});
    } while (FindNextFileW(search, &found) || (failure = GetLastError()) != ERROR_NO_MORE_FILES);
    FindClose(search);
    if (failure != ERROR_NO_MORE_FILES) {
        entries.clear();
        return errno_for(failure);
    }
    return 0;
}

bool identity_of(std::FILE* stream, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!information_of(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), info)) return false;
    identity = identity_from(info);
    return true;
}

bool identity_of(const std::string& path, FileIdentity& identity) {
    FileHandle file = open_for_information(path, true);
    BY_HANDLE_FILE_INFORMATION info;
    if (!information_of(file.handle, info)) return false;
    identity = identity_from(info);
    return true;
}

bool is_symbolic_link(const std::string& path) {
    FileHandle file = open_for_information(path, false);
    BY_HANDLE_FILE_INFORMATION info;
    return information_of(file.handle, info) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool directory_stamp(const std::string& directory, DirectoryStamp& stamp) {
    FileHandle file = open_for_information(directory.empty() ? "." : directory, true);
    BY_HANDLE_FILE_INFORMATION info;
    if (!information_of(file.handle, info)) return false;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // FILETIME counts 100-nanosecond steps.
    const auto nanoseconds = [](const FILETIME& t) {
        return static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 100;
    };
    stamp.changed = nanoseconds(info.ftLastWriteTime);
    stamp.asked = nanoseconds(now);
    return true;
}

std::string system_directory(const std::string& path) {
    return path.substr(0, path.find_last_of("\\/:") + 1);
}
