// Error reports. Every failure is one line "Error #%d: %s%s" on the error
// stream; a fatal one also closes every open stream (outputs keep what was
// written) and gives exit status 1.
#pragma once

#include <cstdio>
#include <string>

#include "driver/image_info.h"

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
