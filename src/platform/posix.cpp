// The POSIX side of the platform layer.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <memory>
#include <new>
#include <vector>

#include "platform/platform.h"

namespace {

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

// Opens like fopen with "rb" or "wb", but never waits in the open: a FIFO
// without a partner would hold it forever. The descriptor blocks again for
// the reads and writes.
std::FILE* open_without_waiting(const std::string& path, const char* mode) {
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

}  // namespace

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

void prepare_process() {
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    std::signal(SIGXFSZ, SIG_IGN);
}
