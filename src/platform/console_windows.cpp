// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The Win32 side of the programs around the converter: the process's
// start-up and its wide command line, the console's keyboard for the help
// pager, and messages written into a console as UTF-16.
#include <windows.h>
#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/system_side.h"
#include "platform/windows_side.h"

namespace {

bool is_console(DWORD which) {
    DWORD mode;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

UINT console_code_page_before = 0;

void restore_console_code_page() {
    if (console_code_page_before != 0) SetConsoleOutputCP(console_code_page_before);
}

// A standard stream that started without a handle writes nowhere and fails;
// the null device takes its place, as on POSIX.
void open_on_null_device_if_closed(std::FILE* stream, const char* mode) {
    const int fd = _fileno(stream);
    if (fd < 0 || _get_osfhandle(fd) < 0) std::freopen("NUL", mode, stream);
}

}  // namespace

void prepare_process() {
    open_on_null_device_if_closed(stdin, "r");
    open_on_null_device_if_closed(stdout, "w");
    open_on_null_device_if_closed(stderr, "w");
    // Names print as UTF-8; the console's own code page comes back at the end,
    // since the console outlives the program.
    if (is_console(STD_OUTPUT_HANDLE) || is_console(STD_ERROR_HANDLE)) {
        console_code_page_before = GetConsoleOutputCP();
        if (console_code_page_before != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) std::atexit(restore_console_code_page);
    }
}

std::vector<std::string> program_arguments(int, char**) {
    // The wide command line, so that names arrive whole in any code page.
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!words) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(narrow(words[i]));
    LocalFree(words);
    return arguments;
}

// A message shows the number as the C runtime gives it.
int shown_error_number(int number) { return number; }

// The thumbnailer, which empties an output on a signal, is built for Linux.
void empty_on_ending_signal(std::FILE*) {}

// ---- The keyboard of the help pager: the console's own key reading, which
// never echoes, or one byte from a pipe or file.

namespace {

int read_byte() {
    unsigned char c;
    return _read(0, &c, 1) == 1 ? c : -1;
}

// An extended key (an arrow or function key) comes as 0 or 0xE0 and a
// second code; the pager gets 0 and the code is taken with it.
int read_console_key() {
    int key = _getch();
    if (key == 0 || key == 0xE0) {
        _getch();
        return 0;
    }
    return key;
}

}  // namespace

int read_key_without_echo() {
    if (is_console(STD_INPUT_HANDLE)) return as_pager_key(read_console_key());
    // Bytes as they are: text mode would fold CR LF into one key.
    _setmode(0, _O_BINARY);
    return as_pager_key(read_piped_key(read_byte));
}

// ---- Messages: text for a console goes to it as UTF-16, so that every name
// shows whatever the console's code page and font; the C runtime would hand
// the console the UTF-8 bytes one at a time.

namespace {

// The console a stream writes to, or null when it writes anywhere else.
HANDLE console_of(std::FILE* stream) {
    const int fd = _fileno(stream);
    if (fd < 0) return nullptr;
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

// The text the format makes, with CR LF ending its lines, as in text mode.
std::string console_text(const char* format, std::va_list arguments) {
    std::va_list measuring;
    va_copy(measuring, arguments);
    const int length = _vscprintf(format, measuring);
    va_end(measuring);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    _vsnprintf(text.data(), text.size(), format, arguments);
    text.resize(static_cast<std::size_t>(length));
    std::string lines;
    lines.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') lines += '\r';
        lines += c;
    }
    return lines;
}

bool write_console(HANDLE console, const std::wstring& text) {
    const wchar_t* at = text.data();
    DWORD left = static_cast<DWORD>(text.size());
    while (left > 0) {
        DWORD written = 0;
        if (!WriteConsoleW(console, at, left, &written, nullptr) || written == 0) {
            errno = errno_for(GetLastError());
            return false;
        }
        at += written;
        left -= written;
    }
    return true;
}

}  // namespace

bool print_text(std::FILE* stream, const char* format, std::va_list arguments) {
    const HANDLE console = console_of(stream);
    if (!console) return print_bytes(stream, format, arguments);
    std::fflush(stream);  // anything the C runtime holds goes first
    errno = 0;
    return write_console(console, wide(console_text(format, arguments)));
}
