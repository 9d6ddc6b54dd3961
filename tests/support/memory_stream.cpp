// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Memory streams with planted faults, for the in-memory conversion.
#include "support/memory_stream.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr std::size_t STREAM_BUFFER_SIZE = 8192;

// A cookie stream's read returns the bytes copied, 0 at the end, -1 on error.
ssize_t input_read(void* cookie, char* buffer, std::size_t size) {
    auto& in = *static_cast<MemoryInput*>(cookie);
    if (in.position >= in.fail_from) {
        in.failed = true;
        errno = EIO;
        return -1;
    }
    std::size_t end = in.size < in.fail_from ? in.size : in.fail_from;
    std::size_t available = in.position < end ? end - in.position : 0;
    std::size_t n = size < available ? size : available;
    if (n) std::memcpy(buffer, in.data + in.position, n);
    in.position += n;
    return static_cast<ssize_t>(n);
}

// Seeks relative to the start, the current position or the end; a position
// before the start fails like lseek does.
int seek_position(std::size_t& position, std::size_t size, off64_t* offset, int whence) {
    long long base = whence == SEEK_SET ? 0
                     : whence == SEEK_CUR ? static_cast<long long>(position)
                                          : static_cast<long long>(size);
    long long target = base + *offset;
    if (target < 0 || (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)) {
        errno = EINVAL;
        return -1;
    }
    position = static_cast<std::size_t>(target);
    *offset = target;
    return 0;
}

int input_seek(void* cookie, off64_t* offset, int whence) {
    auto& in = *static_cast<MemoryInput*>(cookie);
    return seek_position(in.position, in.size, offset, whence);
}

// A failed write takes nothing and returns 0 (a cookie write must not
// return a negative count).
ssize_t output_write(void* cookie, const char* data, std::size_t size) {
    auto& out = *static_cast<MemoryOutput*>(cookie);
    if (out.refused || out.position + size > out.capacity) {
        out.refused = true;
        errno = ENOSPC;
        return 0;
    }
    if (out.bytes.size() < out.position + size) out.bytes.resize(out.position + size, 0);
    std::memcpy(out.bytes.data() + out.position, data, size);
    out.position += size;
    return static_cast<ssize_t>(size);
}

int output_seek(void* cookie, off64_t* offset, int whence) {
    auto& out = *static_cast<MemoryOutput*>(cookie);
    return seek_position(out.position, out.bytes.size(), offset, whence);
}

std::FILE* buffered(std::FILE* stream) {
    if (stream) std::setvbuf(stream, nullptr, _IOFBF, STREAM_BUFFER_SIZE);
    return stream;
}

}  // namespace

std::FILE* open_memory_input(MemoryInput& input) {
    cookie_io_functions_t functions{};
    functions.read = input_read;
    functions.seek = input_seek;
    return buffered(fopencookie(&input, "rb", functions));
}

std::FILE* open_memory_output(MemoryOutput& output) {
    cookie_io_functions_t functions{};
    functions.write = output_write;
    functions.seek = output_seek;
    return buffered(fopencookie(&output, "wb", functions));
}
