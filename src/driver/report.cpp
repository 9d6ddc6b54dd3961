#include "driver/report.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr std::size_t STREAM_BUFFER_SIZE = 8192;

// A stream and the buffer it was given: glibc ignores the size asked of
// setvbuf unless the caller supplies the buffer itself.
struct OpenStream {
    std::FILE* stream;
    std::unique_ptr<char[]> buffer;
};

// At most two streams are open at a time: the input and the output.
std::vector<OpenStream>& open_streams() {
    static std::vector<OpenStream> streams;
    return streams;
}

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

// Opens like fopen with "rb" or "wb", but never waits in the open: a FIFO
// without a partner would hold it forever (an output FIFO then fails with
// ENXIO). The descriptor blocks again for the reads and writes.
static std::FILE* open_without_waiting(const std::string& path, const char* mode) {
    const bool writing = mode[0] == 'w';
    const int flags = (writing ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY) | O_NONBLOCK;
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return nullptr;
    // No other status flag was asked for, so clearing them all clears O_NONBLOCK.
    std::FILE* f = fcntl(fd, F_SETFL, 0) == 0 ? fdopen(fd, mode) : nullptr;
    if (!f) {
        const int failure = errno;
        ::close(fd);
        errno = failure;
    }
    return f;
}

std::FILE* open_stream(const std::string& path, const char* mode) {
    errno = 0;
    std::FILE* f = open_without_waiting(path, mode);
    if (!f) return nullptr;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[STREAM_BUFFER_SIZE]);
    if (buffer) std::setvbuf(f, buffer.get(), _IOFBF, STREAM_BUFFER_SIZE);
    open_streams().push_back({f, std::move(buffer)});
    return f;
}

int close_stream(std::FILE* stream) {
    auto& streams = open_streams();
    int result = std::fclose(stream);
    for (auto it = streams.begin(); it != streams.end(); ++it) {
        if (it->stream == stream) {
            streams.erase(it);
            break;
        }
    }
    return result;
}

void close_all_streams() {
    auto& streams = open_streams();
    // Outputs were opened after inputs: close the newest first.
    while (!streams.empty()) {
        std::fclose(streams.back().stream);
        streams.pop_back();
    }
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
