// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Streams over memory for driving the readers and writers without touching
// the file system, each able to fail the way a real file does: an input that
// gives a read error (EIO) from a chosen offset on, and an output that is
// "full" (ENOSPC) once a chosen number of bytes has been taken. Both are
// seekable, as the MAC reader and the WPG writer need.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

inline constexpr std::size_t NO_FAULT = std::numeric_limits<std::size_t>::max();

struct MemoryInput {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
    std::size_t fail_from = NO_FAULT;  // a read at or past this offset fails with EIO
    bool failed = false;               // a read has failed
};

struct MemoryOutput {
    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;
    std::size_t capacity = NO_FAULT;  // a write that would pass this many bytes fails with ENOSPC
    bool refused = false;             // a write has been refused; every later one is refused too
};

// Streams with the driver's 8192-byte full buffering. The state must outlive
// the stream; close with fclose.
[[nodiscard]] std::FILE* open_memory_input(MemoryInput& input);
[[nodiscard]] std::FILE* open_memory_output(MemoryOutput& output);
