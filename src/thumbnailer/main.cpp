// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// pixshift-thumbnailer -s SIZE INPUT OUTPUT: the thumbnail of an ART, MAC or
// PUB picture as a PNG, for the desktop's thumbnail services (the
// freedesktop convention, Exec=pixshift-thumbnailer -s %s %i %o). The names
// are taken as they are. The PNG is written beside OUTPUT under a name of
// its own and renamed when complete, so OUTPUT is never a part of one; an
// OUTPUT that exists empty is a service's, which reads the file it made, and
// gets the finished PNG copied into it, or stays empty when that fails. A
// signal that ends the program removes the file of its own and empties
// such an OUTPUT first.
//
// Exit status: 0 with OUTPUT written; 1 when INPUT is no picture this
// reads, is damaged or too short for the picture it declares, or OUTPUT
// cannot be written (OUTPUT is then left as it was); 2 for a wrong command
// line.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/process.h"
#include "pixshift/pixshift.h"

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

// Why open_picture found no picture.
const char* why_not(const Outcome& outcome) {
    switch (outcome.kind) {
    case OutcomeKind::NotAPicture: return "not an ART, MAC or PUB picture";
    case OutcomeKind::TooShort: return "file too short for the picture it declares";
    case OutcomeKind::ReadError: return std::strerror(outcome.number);
    default: return "damaged picture header";
    }
}

// How OUTPUT is found. An empty regular file is a service's, made
// beforehand to read it through its own descriptor (tumblerd does), which a
// rename would leave reading the empty file. It is judged without following
// a link: filling a link to an empty file would write another file.
enum class FoundOutput { Other, Empty, LinkToEmpty };

bool is_empty_file(const std::string& path) {
    if (!is_regular_file(path)) return false;
    std::FILE* f = open_stream(path, "rb");
    if (!f) return false;
    const bool empty = std::fgetc(f) == EOF && !std::ferror(f);
    close_stream(f);
    return empty;
}

FoundOutput found_output(const std::string& path) {
    if (!is_empty_file(path)) return FoundOutput::Other;
    return is_symbolic_link(path) ? FoundOutput::LinkToEmpty : FoundOutput::Empty;
}

// Copies the whole of `from` into `to`, whose content it replaces; 0 or
// errno. A signal that ends the program while `to` is partly written
// empties it.
int copy_into(const std::string& from, const std::string& to) {
    std::FILE* in = open_stream(from, "rb");
    if (!in) return errno;
    std::FILE* out = open_stream(to, "wb");
    if (!out) {
        const int failure = errno;
        close_stream(in);
        return failure;
    }
    empty_on_ending_signal(out);
    char block[STREAM_BUFFER_SIZE];
    int failure = 0;
    for (std::size_t got; failure == 0 && (got = std::fread(block, 1, sizeof block, in)) > 0;)
        if (std::fwrite(block, 1, got, out) != got) failure = errno ? errno : EIO;
    if (failure == 0 && std::ferror(in)) failure = errno ? errno : EIO;
    close_stream(in);
    errno = 0;
    if (std::fflush(out) != 0 && failure == 0) failure = errno ? errno : EIO;
    if (failure == 0) empty_on_ending_signal(nullptr);
    if (close_stream(out) != 0 && failure == 0) failure = errno ? errno : EIO;
    return failure;
}

// Empties the file a failed copy left part-written, as it was found.
void empty_again(const std::string& path) {
    if (std::FILE* f = open_stream(path, "wb")) close_stream(f);
    empty_on_ending_signal(nullptr);
}

// Puts the finished PNG in place of `output`: renamed there, or copied into
// the empty file a service made for it. 0 or errno; `temporary` is gone
// after success.
int deliver(const std::string& temporary, const std::string& output, FoundOutput found) {
    if (found != FoundOutput::Empty) return move_over(temporary, output);
    if (int failure = copy_into(temporary, output)) {
        empty_again(output);
        return failure;
    }
    remove_file(temporary);
    return 0;
}

const char* why_not_made(Status status) {
    if (status == ERR_READ_FAILED) return "damaged picture data";
    if (status == ERR_NO_MEMORY) return "not enough memory";
    return status != 0 && status < ERR_UNKNOWN_SWITCH ? std::strerror(status) : "thumbnail could not be written";
}

int make_thumbnail(std::uint32_t size, const std::string& input, const std::string& output) {
    Picture picture;
    if (const Outcome o = open_picture(input, picture)) return failed(input, why_not(o));
    const FoundOutput found = found_output(output);
    if (found == FoundOutput::LinkToEmpty) {
        close_all_streams();
        return failed(output, "symbolic link to an empty file, not written through");
    }
    std::string temporary;
    std::FILE* out = create_stream_beside(output, temporary);
    if (!out) {
        const int failure = errno;
        close_all_streams();
        return failed(output, std::strerror(failure));
    }
    if (const Outcome o = write_preview_png(picture, size, out)) {
        remove_file(temporary);
        return failed(o.kind == OutcomeKind::WriteError ? output : input, why_not_made(o.number));
    }
    if (int failure = deliver(temporary, output, found)) {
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
