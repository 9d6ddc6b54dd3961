// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The system's side of the programs around the converter: the process's
// start-up and arguments, the messages, the help pager's keyboard, and what
// a signal that ends the process cleans first. The converter itself needs
// none of it (platform/platform.h).
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

// Run first in main: opens standard streams that started closed on the null
// device, so that a later file never takes their numbers and receives the
// messages, and makes a file-size limit or a pipe without a reader fail a
// write (EFBIG, EPIPE) instead of ending the process.
void prepare_process();

// The program's arguments after its own name, as UTF-8 on every system.
[[nodiscard]] std::vector<std::string> program_arguments(int argc, char** argv);

// Writes text formatted as by printf, UTF-8 with "\n" ending its lines, to
// standard output or the error stream: into a Windows console as UTF-16
// through WriteConsoleW, "\n" becoming CR LF, so that every name shows
// whatever the console's font and code page; anywhere else as the stream's
// bytes (on Windows in text mode, with CR LF). False when the write failed,
// with errno as the failure left it (0 when the system set none), also where
// the C runtime reports success: a failure is reported by the call it
// happens in.
[[nodiscard, gnu::format(printf, 2, 0)]] bool print_text(std::FILE* stream, const char* format,
                                                         std::va_list arguments);

// The number a message shows for the status `number`, the system's errno or
// one of the program's own: on Emscripten, whose C library numbers errno as
// WASI does (ENOENT 44, ENOSPC 51), a system error as Linux numbers it, so
// that the messages read as the Linux build's; on Linux and Windows, and for
// the program's own numbers, the number itself.
[[nodiscard]] int shown_error_number(int number);

// While `stream` is given (null: none), a signal that ends the process
// first empties the file the stream writes, so that a file found empty is
// never left partly written. POSIX only; nothing on Windows.
void empty_on_ending_signal(std::FILE* stream);

// One key for the help pager from standard input. On a terminal: one key
// without echo; an escape sequence (arrow or function key) counts as one
// extended key, 0, and a multi-byte UTF-8 character as one key, neither
// leaving bytes behind; the terminal's settings come back afterwards, also
// on a signal, and a continue after a stop takes the terminal again. From a
// pipe or file: one byte, where byte 0 is an extended key whose second byte
// is dropped, and a UTF-8 lead byte brings its continuation bytes. Enter
// arrives as 13. Returns -1 at the end of input.
[[nodiscard]] int read_key_without_echo();
