// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

/* GEM IMG writer: a one-plane GEM bit image, every line coded as bit strings.

   File layout
     header (16 bytes), then H coded lines, top line first; nothing after them.

   Header: eight 16-bit words, big-endian (most significant byte first)
     offset  field                        value
     0       version                      1
     2       header length in words       8
     4       number of planes             1
     6       pattern length in bytes      2  (declared; no pattern run is written)
     8       pixel width in microns       (25400 + X / 2) / X   (32-bit, truncated)
     10      pixel height in microns      (25400 + Y / 2) / Y
     12      line width in pixels         W
     14      number of lines              H

   Coded line
     N = (W + 7) >> 3 bytes, computed in 16 bits (0 for W = 0 and W > 65528).
     The line is cut into bit-string items, never running across the line end:
       0x80, n (1..255), then n bytes of pixels in order.
     floor(N / 255) items of 255 bytes, then one of N mod 255 when not 0, so a
     line takes N + 2 * ceil(N / 255) bytes. Solid runs, pattern runs and
     line replication are never used.

   Pixels
     Leftmost pixel in the most significant bit; a set bit is black without
     reverse video, white with it. The bits of the last byte beyond W are 0
     without reverse video and 1 with it (the input's white, inverted as the
     pixels are).

   Limits
     W, H, X, Y are 16-bit. A density above 50800 gives 0 microns; the driver
     never passes a density of 0. A line of N = 0 writes nothing.
*/
#include "writers/gem_img.h"

#include <cstring>

#include "shared/byte_order.h"
#include "writers/writer_kit.h"

namespace gem_img {
namespace {

constexpr std::uint8_t BIT_STRING = 0x80;
constexpr std::uint16_t MAX_ITEM = 255;
constexpr std::size_t HEADER_SIZE = 16;
constexpr std::size_t PREFIX_SIZE = 2;

// Pixel size for a density in pixels per inch, rounded to the nearest micron.
std::uint16_t microns(std::uint16_t density) {
    std::uint32_t d = density;
    return static_cast<std::uint16_t>((25400u + d / 2) / d);
}

// Writes the prepared line at buffer + PREFIX_SIZE as bit strings. Each
// item's prefix goes into the two bytes just before its data (the free
// prefix bytes, or data already written), so every item is one block write.
Status write_items(std::uint8_t* buffer, std::uint16_t bytes, std::FILE* out) {
    std::uint16_t remaining = bytes;
    while (remaining > 0) {
        std::uint16_t n = remaining < MAX_ITEM ? remaining : MAX_ITEM;
        std::uint8_t* item = buffer + (bytes - remaining);
        item[0] = BIT_STRING;
        item[1] = static_cast<std::uint8_t>(n);
        if (Status s = write_block(item, PREFIX_SIZE + n, out)) return s;
        remaining = static_cast<std::uint16_t>(remaining - n);
    }
    return 0;
}

}  // namespace

// The option number is ignored.
Status write_header(ImageInfo info, std::int16_t, std::FILE* out) {
    std::uint8_t header[HEADER_SIZE];
    put_be16s(header, {1, HEADER_SIZE / 2, 1, 2, microns(info.x_density), microns(info.y_density),
                       info.width, info.height});
    return write_block(header, sizeof header, out);
}

// Codes `line_count` lines from `lines`; the caller's buffer is left as it is.
// Returns 0 or the status of the first failed write.
Status write_image_data(ImageInfo info, int reverse, const std::uint8_t* lines, RowPosition,
                        std::uint16_t line_count, std::int16_t, std::FILE* out) {
    std::uint16_t bytes = line_bytes(info.width);
    std::uint8_t buffer[PREFIX_SIZE + MAX_LINE_BYTES];
    Status status = 0;
    if (bytes > 0) {
        std::size_t stride = line_stride(info, bytes);
        for (std::uint16_t i = 0; i < line_count && status == 0; ++i, lines += stride) {
            copy_black_set(buffer + PREFIX_SIZE, lines, bytes, info, reverse);
            status = write_items(buffer, bytes, out);
        }
    }
    return status;
}

// Nothing follows the last line.
Status write_trailer(ImageInfo, std::int16_t, std::FILE*) { return 0; }

}  // namespace gem_img
