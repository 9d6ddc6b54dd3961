// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Outputs that fail on purpose, for the writers' failure tests only. None of
// them is portable, and nothing else in the tests uses them: a stream that
// refuses at a chosen byte (fopencookie of glibc and musl, the BSDs'
// funopen), the system's full device, and a pipe, which cannot seek. Each is null where the
// system lacks it; SKIP_WITHOUT then skips the test, saying why.
#pragma once

#include <cstddef>
#include <cstdio>

#include <gtest/gtest.h>

#include "support/fixtures.h"

// A stream that takes `accepted` bytes and then refuses: the write that does
// not fit takes what does, and it and every later write fail, leaving errno
// at `error` (0: a failure without a system error). Unbuffered.
struct RefusingStream {
    RefusingStream(std::size_t accepted, int error);
    ~RefusingStream();
    RefusingStream(const RefusingStream&) = delete;
    RefusingStream& operator=(const RefusingStream&) = delete;

    std::size_t accepted;
    int error;
    Bytes received;                     // every byte taken
    std::size_t refusals = 0;           // writes refused
    std::size_t first_refused_size = 0; // bytes the first refused write came with
    std::FILE* out = nullptr;
};

// The full device (/dev/full; Z:\dev\full under Wine), opened as the driver
// opens an output (its own 8192-byte buffer) or, with `buffered` false,
// unbuffered: every write that reaches the device fails with ENOSPC.
std::FILE* open_full_device(bool buffered);
void close_full_device(std::FILE* stream);

// A pipe into a process that discards what it gets: writes succeed, seeks fail.
std::FILE* open_unseekable_output();
int close_unseekable_output(std::FILE* stream);

#define SKIP_WITHOUT(stream, what)                                                \
    do {                                                                          \
        if ((stream) == nullptr) GTEST_SKIP() << "no " << (what) << " on this system"; \
    } while (0)
