// An independent reader of Lotus Manuscript bitmaps (B and R forms), written
// from the format's description for checking what the writer produces.
#pragma once

#include <cstdint>
#include <string>

#include "support/fixtures.h"

struct ManuscriptImage {
    char form = 0;  // 'B' or 'R'
    std::uint16_t x_density = 0;
    std::uint16_t y_density = 0;
    std::uint16_t height = 0;
    std::uint16_t bytes_per_line = 0;
    Bitmap pixels;  // 8 * bytes_per_line wide, padding included; 1 = set bit
};

// Parses a whole file. False, with a reason, when the header is short or
// unknown, a run crosses a line end, the data ends early or bytes follow
// the last line.
bool read_manuscript(const Bytes& file, ManuscriptImage& image, std::string* why = nullptr);
