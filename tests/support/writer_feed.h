// Feeding a writer as the driver does: a picture turned into the scan lines
// of one input layout, and the header / line / trailer calls on a stream.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "driver/image_info.h"
#include "support/fixtures.h"

enum class Layout {
    ArtPlain,   // is_art 1, even_padded 1: set bit white, junk (black) padding bits and pad byte
    ArtPacked,  // is_art 1, even_padded 0: width rounded up to a multiple of 8, white filled
    Mac,        // is_art 0, even_padded 0: set bit black, junk (black) padding bits
};

const char* layout_name(Layout layout);

struct WriterOps {
    WriteHeaderFn write_header;
    WriteImageDataFn write_image_data;
    WriteTrailerFn write_trailer;
};

struct FedPicture {
    ImageInfo info;
    std::vector<Bytes> lines;  // each exactly as long as the driver's scan-line buffer
    Bitmap picture;            // what the lines show, at info.width x info.height
};

// The scan lines of `b` as a reader of `layout` delivers them.
FedPicture feed_lines(const Bitmap& b, Layout layout, std::uint16_t x_density = 72,
                      std::uint16_t y_density = 72);

// All lines of `fed` back to back, spaced as a multi-line call expects.
Bytes joined_lines(const FedPicture& fed);

// Header, one call per line (First, Middle..., Last), trailer on `out`.
// Returns the first nonzero status and stops there.
Status drive_writer(const WriterOps& ops, const FedPicture& fed, int reverse, std::int16_t option,
                    std::FILE* out);

// The same into a new file at `path` with an 8192-byte stream buffer; a
// failed close counts as a failed write.
Status write_picture_file(const WriterOps& ops, const FedPicture& fed, int reverse,
                          std::int16_t option, const std::string& path);
