// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The parts of the POSIX side where the host's own system serves as it is,
// and Emscripten's does not (emscripten.cpp).
#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix_side.h"
#include "platform/process.h"
#include "platform/system_side.h"

// The system's own reads, writes and seeks treat a FIFO right.
void read_and_write_in_order(int) {}

int seek_system_stream(std::FILE* stream, long offset) { return std::fseek(stream, offset, SEEK_SET); }

int list_directory(const std::string& directory, std::vector<DirectoryEntry>& entries) {
    entries.clear();
    return list_by_readdir(directory, EntryType::Regular, entries);
}

int shown_error_number(int number) { return number; }
