// The PCX writer: the three operations of its row of output_formats.
#pragma once

#include "driver/image_info.h"

namespace pcx {

[[nodiscard]] Status write_header(ImageInfo info, std::int16_t option, std::FILE* out);
[[nodiscard]] Status write_image_data(ImageInfo info, int reverse, const std::uint8_t* lines,
                                      RowPosition position, std::uint16_t line_count,
                                      std::int16_t option, std::FILE* out);
[[nodiscard]] Status write_trailer(ImageInfo info, std::int16_t option, std::FILE* out);

// Internal, visible for the unit tests: puts one run of n copies of `value`
// (n from 1 to 63) and returns the bytes put (1 or 2), or 0 when a put failed
// or n is 0.
[[nodiscard]] int write_pcx_run(std::uint8_t value, unsigned n, std::FILE* out);

}  // namespace pcx
