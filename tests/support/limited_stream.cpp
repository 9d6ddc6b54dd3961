/*
 * Routes a stdio stream into a LimitedSink through a glibc cookie callback that keeps or refuses
 * each write whole.
 */
#include "support/limited_stream.h"

#include <cerrno>

namespace {

ssize_t sink_write(void* cookie, const char* data, size_t size) {
    auto& sink = *static_cast<LimitedSink*>(cookie);
    // With a limit of 10 and 8 bytes held, 2 more fit but 3 are refused whole; after that even 1
    // byte fails.
    if (sink.failed || sink.accepted.size() + size > sink.limit) {
        sink.failed = true;
        errno = sink.fail_errno;
        return 0;  // a cookie stream's failed write takes nothing; -1 is not allowed
    }
    sink.accepted.insert(sink.accepted.end(), data, data + size);
    return static_cast<ssize_t>(size);
}

}  // namespace

std::FILE* open_limited_stream(LimitedSink& sink) {
    cookie_io_functions_t functions{};
    functions.write = sink_write;
    std::FILE* stream = fopencookie(&sink, "wb", functions);
    if (stream) std::setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
}
