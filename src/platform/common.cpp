// The parts of the platform layer that both systems share: the list of open
// streams with their buffers, the checked seek and text output, and the
// pager's keys from a pipe.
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

}  // namespace

namespace {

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

std::FILE* create_new_stream(const std::string& path) {
    errno = 0;
    return keep_open(create_new_system_stream(path));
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
    errno = 0;
    const bool said_so = call();
    return said_so || (!failed_before && std::ferror(stream) != 0);
}

}  // namespace

int seek_stream(std::FILE* stream, long offset) {
    return failed_on(stream, [&] { return std::fseek(stream, offset, SEEK_SET) != 0; }) ? -1 : 0;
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
