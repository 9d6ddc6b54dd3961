// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

#include "support/failing_output.h"

#include <cerrno>
#include <cstdio>

#include "platform/platform.h"

namespace {

// Takes what fits; a short count marks the stream's error and fails the write.
[[maybe_unused]] std::size_t take(RefusingStream& r, const char* data, std::size_t size) {
    // Room shrinks as `received` grows and is zero once it is full. With 10 accepted and 8
    // received, a write of 5 finds room for 2, stores those and counts one refusal; a later write
    // stores nothing.
    const std::size_t room = r.received.size() < r.accepted ? r.accepted - r.received.size() : 0;
    const std::size_t n = size < room ? size : room;
    r.received.insert(r.received.end(), data, data + n);
    if (n < size) {
        // The size kept is that of the whole request, 5 in a write of which 2 fit, not of the part
        // left over.
        if (r.refusals++ == 0) r.first_refused_size = size;
        errno = r.error;
    }
    return n;
}

#if defined(__GLIBC__) || defined(__EMSCRIPTEN__)  // glibc, and musl under Emscripten

// A short count, zero included, is how a cookie writer reports failure to the stream; it must not
// return a negative number.
ssize_t refusing_write(void* cookie, const char* data, std::size_t size) {
    return static_cast<ssize_t>(take(*static_cast<RefusingStream*>(cookie), data, size));
}

std::FILE* open_refusing(RefusingStream* r) {
    cookie_io_functions_t io{};
    io.write = refusing_write;
    return fopencookie(r, "wb", io);
}

#elif defined(__APPLE__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__)

int refusing_write(void* cookie, const char* data, int size) {
    return static_cast<int>(take(*static_cast<RefusingStream*>(cookie), data, static_cast<std::size_t>(size)));
}

std::FILE* open_refusing(RefusingStream* r) { return funopen(r, nullptr, refusing_write, nullptr, nullptr); }

#else

std::FILE* open_refusing(RefusingStream*) { return nullptr; }

#endif

}  // namespace

// The stream keeps `this` as its cookie, so the object has to stay at one address for as long as
// `out` is open.
RefusingStream::RefusingStream(std::size_t accepted_bytes, int error_number)
    : accepted(accepted_bytes), error(error_number) {
    out = open_refusing(this);
    // Without a buffer each write reaches `take` when it is made; with one, a refusal would
    // surface only at a later flush or at the close.
    if (out) std::setvbuf(out, nullptr, _IONBF, 0);
}

// The close runs before the members are destroyed, so anything it still writes finds `received`
// alive.
RefusingStream::~RefusingStream() {
    if (out) std::fclose(out);
}

std::FILE* open_full_device(bool buffered) {
#if defined(__linux__) || defined(__EMSCRIPTEN__)  // under Node, the host's
    const char* const full_device = "/dev/full";
#elif defined(_WIN32)
    // Under Wine drive Z: is the Unix root; Windows itself has no such file.
    const char* const full_device = "Z:\\dev\\full";
#else
    const char* const full_device = nullptr;
#endif
    if (!full_device) return nullptr;
    if (buffered) return open_stream(full_device, "wb");
    std::FILE* stream = std::fopen(full_device, "wb");
    if (stream) std::setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
}

void close_full_device(std::FILE* stream) {
    if (stream) close_stream(stream);
}

std::FILE* open_unseekable_output() {
#if defined(_WIN32)
    return nullptr;
#else
    return popen("cat >/dev/null", "w");
#endif
}

int close_unseekable_output(std::FILE* stream) {
#if defined(_WIN32)
    (void)stream;
    return -1;
#else
    // A stream from popen needs pclose, which also waits for `cat` to end and returns its wait
    // status. It must not be given null.
    return pclose(stream);
#endif
}
