// Error reports and the streams the run has open. Every failure is one line
// "Error #%d: %s%s" on the error stream; a fatal one also closes every open
// stream (outputs keep what was written) and gives exit status 1.
#pragma once

#include <cstdio>
#include <string>

#include "driver/image_info.h"

void report_error(int number, const char* text, const std::string& name);

// Reports, closes every open stream and returns the exit status 1 for the
// caller to hand up to main.
[[nodiscard]] int fail(int number, const char* text, const std::string& name);

// Opens a file with an 8192-byte fully buffered stream and registers it so
// that `fail` can close it. errno is cleared first so that a failure leaves
// the system's own number (or 0).
[[nodiscard]] std::FILE* open_stream(const std::string& path, const char* mode);

// Closes a registered stream; returns fclose's result.
int close_stream(std::FILE* stream);

void close_all_streams();
