#include "driver/report.h"

#include <cerrno>
#include <vector>

namespace {

constexpr std::size_t STREAM_BUFFER_SIZE = 8192;

// At most two streams are open at a time: the input and the output.
std::vector<std::FILE*>& open_streams() {
    static std::vector<std::FILE*> streams;
    return streams;
}

}  // namespace

void report_error(int number, const char* text, const std::string& name) {
    // Standard output first, so both streams interleave in order in one file.
    std::fflush(stdout);
    std::fprintf(stderr, "Error #%d: %s%s\n", number, text, name.c_str());
    std::fflush(stderr);
}

int fail(int number, const char* text, const std::string& name) {
    report_error(number, text, name);
    close_all_streams();
    return 1;
}

std::FILE* open_stream(const std::string& path, const char* mode) {
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (!f) return nullptr;
    std::setvbuf(f, nullptr, _IOFBF, STREAM_BUFFER_SIZE);
    open_streams().push_back(f);
    return f;
}

int close_stream(std::FILE* stream) {
    auto& streams = open_streams();
    for (auto it = streams.begin(); it != streams.end(); ++it) {
        if (*it == stream) {
            streams.erase(it);
            break;
        }
    }
    return std::fclose(stream);
}

void close_all_streams() {
    auto& streams = open_streams();
    // Outputs were opened after inputs: close the newest first.
    while (!streams.empty()) {
        std::FILE* f = streams.back();
        streams.pop_back();
        std::fclose(f);
    }
}
