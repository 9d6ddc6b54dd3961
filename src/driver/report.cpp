// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Messages on standard output, error lines, and the check of standard output
// at the end.
#include "driver/report.h"

#include <cerrno>
#include <cstdarg>

#include "platform/platform.h"
#include "platform/process.h"

namespace {

// The number of the first failed write or flush of standard output, kept
// for the report at the end; 0 while none failed.
int standard_output_failure = 0;

void keep_standard_output_failure() {
    if (standard_output_failure == 0) standard_output_failure = write_failure_status();
}

[[gnu::format(printf, 1, 2)]] void print_error_line(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    (void)print_text(stderr, format, arguments);  // the error stream has no report of its own
    va_end(arguments);
    std::fflush(stderr);
}

}  // namespace

void print(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    if (!print_text(stdout, format, arguments)) keep_standard_output_failure();
    va_end(arguments);
}

void flush_standard_output() {
    if (flush_stream(stdout) != 0) keep_standard_output_failure();
}

void report_error(int number, const char* text, const std::string& name) {
    // Standard output first, so both streams interleave in order in one file.
    flush_standard_output();
    print_error_line("Error #%d: %s%s\n", shown_error_number(number), text, name.c_str());
}

int fail(int number, const char* text, const std::string& name) {
    report_error(number, text, name);
    close_all_streams();
    return 1;
}

int finish_standard_output(int status) {
    // Before the C runtime's exit, whose own flush would fail unseen.
    flush_standard_output();
    if (standard_output_failure == 0) return status;
    print_error_line("Error #%d: Can't write to standard output\n",
                     shown_error_number(standard_output_failure));
    return 1;
}
