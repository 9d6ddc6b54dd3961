// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Messages and error reports. Messages go to standard output; every failure
// is one line "Error #%d: %s%s" on the error stream; a fatal one also closes
// every open stream (outputs keep what was written) and gives exit status 1.
#pragma once

#include <cstdio>
#include <string>

#include "pixshift/pixshift.h"

// The program's one way of writing to standard output: text formatted as by
// printf, UTF-8 with "\n" ending its lines. A failed write is kept for
// finish_standard_output.
[[gnu::format(printf, 1, 2)]] void print(const char* format, ...);

void report_error(int number, const char* text, const std::string& name);

// Reports, closes every open stream and returns the exit status 1 for the
// caller to hand up to main.
[[nodiscard]] int fail(int number, const char* text, const std::string& name);

// Flushes standard output, keeping the number of its first failure for
// finish_standard_output.
void flush_standard_output();

// Flushes standard output at the end of the program and reports a write to
// it that failed at any time: messages lost on a full disk must not pass for
// a successful run. Returns `status`, or 1 after such a failure.
[[nodiscard]] int finish_standard_output(int status);
