// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The parts of the platform layer that every system shares: the list of open
// streams with their buffers, the checked seek and text output, a stream's
// length, and the pager's keys from a pipe.
#include <cerrno>
#include <memory>
#include <new>
#include <vector>

#include "platform/platform.h"
#include "platform/system_side.h"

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

// Gives an opened stream its buffer and puts it on the list.
std::FILE* keep_open(std::FILE* f) {
    if (!f) return nullptr;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[STREAM_BUFFER_SIZE]);
    if (buffer) std::setvbuf(f, buffer.get(), _IOFBF, STREAM_BUFFER_SIZE);
    open_streams().push_back({f, std::move(buffer)});
    return f;
}

}  // namespace

std::FILE* open_stream(const std::string& path, const char* mode) {
    errno = 0;
    return keep_open(open_system_stream(path, mode));
}

int open_output(const std::string& path, OpenedOutput& output) {
    output = OpenedOutput{};
    errno = 0;
    if (int failure = open_system_output(path, output)) return failure;
    keep_open(output.stream);
    return 0;
}

std::FILE* create_stream_beside(const std::string& beside, std::string& created) {
    errno = 0;
    return keep_open(create_system_stream_in(system_directory(beside), created));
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

namespace {

// Whether `call` on `stream` failed: it said so, or it raised the stream's
// error indicator. The Windows C runtime's fseek and printf write out what
// the stream holds, raise the indicator when that fails, set errno and still
// report success. An indicator raised by an earlier call is no new failure.
template <typename Call>
bool failed_on(std::FILE* stream, Call call) {
    const bool failed_before = std::ferror(stream) != 0;
    clear_error_number();
    const bool said_so = call();
    const bool failed = said_so || (!failed_before && std::ferror(stream) != 0);
    if (failed) errno = error_number_left();
    return failed;
}

}  // namespace

int seek_stream(std::FILE* stream, long offset) {
    return failed_on(stream, [&] { return seek_system_stream(stream, offset) != 0; }) ? -1 : 0;
}

int write_stream_at_by_seeking(std::FILE* stream, long offset, const void* bytes, std::size_t size) {
    const long end = std::ftell(stream);
    if (end == -1 || seek_system_stream(stream, offset) != 0) return -1;
    if (std::fwrite(bytes, 1, size, stream) != size) return -1;
    return seek_system_stream(stream, end);
}

long stream_length(std::FILE* stream) {
    const long position = std::ftell(stream);
    if (position == -1 || std::fseek(stream, 0, SEEK_END) != 0) return -1;
    const long length = std::ftell(stream);
    return std::fseek(stream, position, SEEK_SET) == 0 ? length : -1;
}

int write_stream_at(std::FILE* stream, long offset, const void* bytes, std::size_t size) {
    return failed_on(stream, [&] { return write_system_stream_at(stream, offset, bytes, size) != 0; }) ? -1 : 0;
}

int flush_stream(std::FILE* stream) {
    return failed_on(stream, [&] { return std::fflush(stream) != 0; }) ? EOF : 0;
}

bool print_bytes(std::FILE* stream, const char* format, std::va_list arguments) {
    return !failed_on(stream, [&] { return std::vfprintf(stream, format, arguments) < 0; });
}

int read_piped_key(int (*read_byte)()) {
    int key = read_byte();
    if (key == 0) read_byte();  // the second code of an extended key
    for (int i = continuation_count(key); i > 0 && read_byte() >= 0; --i) {
    }
    return key;
}

int as_pager_key(int key) {
    constexpr int ENTER = 13;
    return key == '\n' ? ENTER : key;
}
