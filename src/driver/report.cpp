// Error lines, and the check of standard output at the end.
#include "driver/report.h"

#include <cerrno>

#include "platform/platform.h"

namespace {

// The number of the first failed flush of standard output, kept for the
// report at the end; 0 while none failed.
int standard_output_failure = 0;

}  // namespace

void flush_standard_output() {
    errno = 0;
    if (std::fflush(stdout) != 0 && standard_output_failure == 0)
        standard_output_failure = errno ? errno : ERR_WRITE_FAILED;
}

void report_error(int number, const char* text, const std::string& name) {
    // Standard output first, so both streams interleave in order in one file.
    flush_standard_output();
    std::fprintf(stderr, "Error #%d: %s%s\n", number, text, name.c_str());
    std::fflush(stderr);
}

int fail(int number, const char* text, const std::string& name) {
    report_error(number, text, name);
    close_all_streams();
    return 1;
}

int finish_standard_output(int status) {
    flush_standard_output();
    if (!std::ferror(stdout)) return status;
    // A failed printf leaves only the error indicator behind.
    int number = standard_output_failure ? standard_output_failure : ERR_WRITE_FAILED;
    std::fprintf(stderr, "Error #%d: Can't write to standard output\n", number);
    std::fflush(stderr);
    return 1;
}
