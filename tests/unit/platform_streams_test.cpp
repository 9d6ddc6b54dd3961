// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The platform's checked stream calls: a failed write is reported by the call
// it happens in, with the system's number, on both systems, also where the C
// runtime's own call reports success.
#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "platform/platform.h"
#include "platform/process.h"
#include "support/failing_output.h"

namespace {

[[gnu::format(printf, 2, 3)]] bool print_to(std::FILE* stream, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    const bool written = print_text(stream, format, arguments);
    va_end(arguments);
    return written;
}

TEST(StreamFailures, ASeekThatWritesOutTheBufferFailsWithItsErrno) {
    std::FILE* out = open_full_device(true);
    SKIP_WITHOUT(out, "full device");
    ASSERT_EQ(std::fwrite("held", 4, 1, out), 1u);  // stays in the buffer
    errno = 0;
    EXPECT_EQ(seek_stream(out, 0), -1);
    EXPECT_EQ(errno, ENOSPC);
    close_full_device(out);
}

TEST(StreamFailures, TextThatCannotBeWrittenFailsWithItsErrno) {
    std::FILE* out = open_full_device(false);
    SKIP_WITHOUT(out, "full device");
    EXPECT_FALSE(print_to(out, "%s to %s\n", "PIC.ART", "PIC.WPG"));
    EXPECT_EQ(errno, ENOSPC);
    close_full_device(out);
}

}  // namespace
