// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// What each system's side of the platform layer gives the shared part
// (common.cpp), and what the shared part gives both sides.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "platform/process.h"
#include "shared/utf8.h"

// Opens `path` for reading ("rb") or writing ("wb") in binary mode, without
// waiting on a FIFO; null with errno set on failure.
std::FILE* open_system_stream(const std::string& path, const char* mode);

// Creates and opens a new file in `directory` ("" or ending in a
// separator) under a name no other file has; null with errno set on failure.
std::FILE* create_system_stream_in(const std::string& directory, std::string& created);

// Opens an output as open_output describes, its stream in binary mode
// without a buffer of its own yet; 0 or the system's number.
int open_system_output(const std::string& path, OpenedOutput& output);

// Moves the stream to `offset` bytes from its start as fseek does, writing
// out what it holds first; -1 with errno set on failure.
int seek_system_stream(std::FILE* stream, long offset);

// Writes `size` bytes at `offset` as write_stream_at describes; -1 with
// errno set on failure.
int write_system_stream_at(std::FILE* stream, long offset, const void* bytes, std::size_t size);

// The same by seeking there, writing and seeking back, for every system:
// where no positioned write serves (a stream without a descriptor).
int write_stream_at_by_seeking(std::FILE* stream, long offset, const void* bytes, std::size_t size);

// Clears errno, and on Windows the system error code that the C runtime
// keeps beside it, before a call whose failure is judged by them.
void clear_error_number();

// The errno that a failed call of the C runtime left, after
// clear_error_number: on Windows, the number matching the system's error
// code where the C runtime's own table has none for it and leaves EINVAL
// (ERROR_NO_DATA, a pipe whose reader went away, is EPIPE).
int error_number_left();

// Writes formatted text to the stream as bytes, as vfprintf does; false
// when the write failed, as for print_text.
[[gnu::format(printf, 2, 0)]] bool print_bytes(std::FILE* stream, const char* format, std::va_list arguments);

// How many continuation bytes follow a key's UTF-8 lead byte; 0 for any
// other key, and for the end of input (-1).
inline int continuation_count(int key) {
    return key < 0 ? 0 : static_cast<int>(sequence_length(static_cast<unsigned>(key))) - 1;
}

// One key from a pipe or file, one byte at a time from `read_byte` (-1 at
// the end): byte 0 is an extended key whose second byte is dropped, and a
// UTF-8 lead byte brings its continuation bytes.
int read_piped_key(int (*read_byte)());

// The key as the pager takes it: a line feed is Enter (13).
int as_pager_key(int key);
