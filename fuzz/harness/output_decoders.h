// Reads a finished output file of each format back into its pixels, with
// decoders written from the formats' definitions, and compares them with the
// scan lines the writer was given: the proof that a writer wrote the picture
// it got, whatever the picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/image_info.h"

// Empty when `out`, the file of the row with `extension`, shows exactly the
// pixels of `rows` (as the reader delivered them, polarity by is_art,
// swapped under reverse video); otherwise what differs.
[[nodiscard]] std::string pixel_mismatch(const char* extension, std::int16_t option, const ImageInfo& info,
                                         bool reverse, const std::vector<std::vector<std::uint8_t>>& rows,
                                         const std::vector<std::uint8_t>& out);
