// Driving a bilevel writer as the conversion driver does: a picture turned
// into the scan lines of one input layout, the header / line / trailer calls,
// and streams that capture or refuse what is written.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "driver/image_info.h"
#include "support/fixtures.h"

namespace bilevel {

enum class Layout {
    ArtPlain,   // is_art 1, even_padded 1: a set bit white; junk (black) padding bits and pad byte
    ArtPacked,  // is_art 1, even_padded 0: width rounded up to a multiple of 8, white filled
    Mac,        // is_art 0, even_padded 0: 576 x 720, a set bit black
    BlackSet,   // is_art 0, even_padded 0 at any width: a set bit black; junk (black) padding bits
};

const char* layout_name(Layout layout);

struct Writer {
    WriteHeaderFn write_header;
    WriteImageDataFn write_image_data;
    WriteTrailerFn write_trailer;
};

struct Picture {
    ImageInfo info;
    std::vector<Bytes> lines;  // each as long as the driver's scan-line buffer
    Bitmap shown;              // what the lines show, info.width x info.height
};

// The scan lines of `b` as a reader of `layout` delivers them.
Picture lay_out(const Bitmap& b, Layout layout, std::uint16_t x_density = 72,
                std::uint16_t y_density = 72);

// All lines back to back, spaced as a call with a line count above 1 expects.
Bytes joined_lines(const Picture& p);

// Header, one call per line (First, Middle..., Last), trailer. Stops at and
// returns the first nonzero status.
Status drive(const Writer& w, const Picture& p, int reverse, std::int16_t option, std::FILE* out);

// The same into a new file with an 8192-byte stream buffer; a failed close
// counts as a failed write (errno or 8102).
Status write_file(const Writer& w, const Picture& p, int reverse, std::int16_t option,
                  const std::string& path);

// Every byte written to `out`, which is closed.
struct Capture {
    char* data = nullptr;
    size_t size = 0;
    std::FILE* out = nullptr;
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    Bytes bytes();  // flushes, then copies what was written so far
};

// An unbuffered stream that takes `accepted` bytes and then refuses: a write
// it cannot take whole takes what fits, counts as a refusal and leaves errno
// at `error` (0 for a failure without a system error).
struct RefusingStream {
    size_t accepted;
    int error;
    Bytes received;
    size_t refusals = 0;
    std::FILE* out = nullptr;
    RefusingStream(size_t accepted, int error);
    ~RefusingStream();
    RefusingStream(const RefusingStream&) = delete;
    RefusingStream& operator=(const RefusingStream&) = delete;
};

// The pictures that the decoder tests write: every input layout at widths
// that hit each padding case, with and without reverse video.
struct DecodeCase {
    Layout layout;
    int width;
    int reverse;
};
std::vector<DecodeCase> decode_cases();
std::string decode_case_name(const DecodeCase& c);
// A recognisable picture with long runs on top, noise below, 12 lines.
Bitmap decode_picture(int width);

}  // namespace bilevel
