// The PNG writer: the three operations of its row of output_formats.
#pragma once

#include <cstdint>

#include "driver/image_info.h"

namespace png {

// zlib's defaults: a 32 KiB window and memory level 8.
inline constexpr int PLAIN_WINDOW_BITS = 15;
inline constexpr int PLAIN_MEMORY_LEVEL = 8;

// The deflate window (zlib's window bits) and memory level for a picture
// whose image data, filter bytes included, come to `data_bytes`.
struct DeflateSizes {
    int window_bits;
    int memory_level;
};
[[nodiscard]] DeflateSizes deflate_sizes(std::uint64_t data_bytes);

[[nodiscard]] Status write_header(ImageInfo info, std::int16_t option, std::FILE* out);
[[nodiscard]] Status write_image_data(ImageInfo info, int reverse, const std::uint8_t* lines,
                                      RowPosition position, std::uint16_t line_count,
                                      std::int16_t option, std::FILE* out);
[[nodiscard]] Status write_trailer(ImageInfo info, std::int16_t option, std::FILE* out);

}  // namespace png
