// pixshift-thumbnailer -s SIZE INPUT OUTPUT: the thumbnail of an ART, MAC or
// PUB picture as a PNG, for the desktop's thumbnail services (the
// freedesktop convention, Exec=pixshift-thumbnailer -s %s %i %o). The names
// are taken as they are. The PNG is written beside OUTPUT under a name of
// its own and renamed when complete, so OUTPUT is never a part of one.
//
// Exit status: 0 with OUTPUT written; 1 when INPUT is no picture this
// reads, is damaged, or OUTPUT cannot be written (OUTPUT is then left as it
// was); 2 for a wrong command line.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "thumbnailer/thumbnail.h"

namespace {

constexpr std::uint32_t LARGEST_SIZE = 65535;

const char* const PROGRAM = "pixshift-thumbnailer";

int usage() {
    std::fprintf(stderr, "usage: %s -s SIZE INPUT OUTPUT\n", PROGRAM);
    return 2;
}

int failed(const std::string& name, const char* why) {
    std::fprintf(stderr, "%s: %s: %s\n", PROGRAM, name.c_str(), why);
    return 1;
}

// SIZE: a whole number of pixels from 1 to 65535.
bool parse_size(const std::string& text, std::uint32_t& size) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    size = static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
    return size >= 1 && size <= LARGEST_SIZE;
}

const char* why_not(Recognition recognition) {
    switch (recognition) {
    case Recognition::CannotOpen: return std::strerror(errno);
    case Recognition::NotAPicture: return "not an ART, MAC or PUB picture";
    case Recognition::Damaged: return "damaged picture header";
    case Recognition::Picture: break;
    }
    return "";
}

const char* why_not_made(Status status) {
    if (status == ERR_READ_FAILED) return "damaged picture data";
    if (status == ERR_NO_MEMORY) return "not enough memory";
    return status < ERR_UNKNOWN_SWITCH ? std::strerror(status) : "thumbnail could not be written";
}

int make_thumbnail(std::uint32_t size, const std::string& input, const std::string& output) {
    Picture picture;
    if (Recognition r = open_picture(input, picture); r != Recognition::Picture) return failed(input, why_not(r));
    std::string temporary;
    std::FILE* out = create_stream_beside(output, temporary);
    if (!out) {
        const int failure = errno;
        close_all_streams();
        return failed(output, std::strerror(failure));
    }
    if (Status s = write_thumbnail(picture, size, out)) {
        remove_file(temporary);
        return failed(input, why_not_made(s));
    }
    if (int failure = move_over(temporary, output)) {
        remove_file(temporary);
        return failed(output, std::strerror(failure));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    prepare_process();
    const std::vector<std::string> args = program_arguments(argc, argv);
    std::uint32_t size = 0;
    if (args.size() != 4 || args[0] != "-s" || !parse_size(args[1], size)) return usage();
    return make_thumbnail(size, args[2], args[3]);
}
