/* PCX writer: PC Paintbrush version 5, one plane of one bit per pixel,
   run-length coded, a two-colour palette in the header, nothing after the
   last line.

   Header, 128 bytes, words little-endian, every byte not listed 0:

   Offset  Width  Value
   0       1      0x0A manufacturer
   1       1      5 version
   2       1      1 run-length coding
   3       1      1 bit per pixel
   4       2      Xmin 0
   6       2      Ymin 0
   8       2      Xmax = width - 1
   10      2      Ymax = height - 1
   12      2      width in pixels (the resolution field carries the size)
   14      2      height in lines
   16      48     palette: entry 0 black 00 00 00, entry 1 white FF FF FF
   65      1      1 plane
   66      2      bytes per line = 2 * ceil(width / 16)
   The densities are not stored anywhere.

   Lines, top first. A 0 bit is black, a 1 bit white. Each line decodes to
   the bytes-per-line count: the ceil(width / 8) bytes of the scan line with
   the bits beyond the width white, then one padding byte when that count is
   odd. Runs never cross the end of a line:
     a single byte below 0xC0        the byte itself
     n = 1..63 copies of b otherwise 0xC0 | n, b

   Limits: width and height are 16-bit. The byte count of a line is computed
   as (width + 7) >> 3 in 16 bits, so a width of 0 or above 65528 gives
   lines of 0 bytes; such a picture stops at its first line with
   ERR_NO_MEMORY, as it would at any writer that needs a line buffer. */

#include "writers/pcx.h"

#include <cerrno>
#include <cstring>

namespace pcx {

namespace {

constexpr std::size_t HEADER_SIZE = 128;
constexpr unsigned LONGEST_RUN = 63;

void put_word(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

std::uint16_t line_bytes(ImageInfo info) {
    return static_cast<std::uint16_t>(static_cast<std::uint16_t>(info.width + 7) >> 3);
}

// Kept in 32 bits: widths 65521 to 65528 need 8192 bytes, which a 16-bit
// sum of width + 15 would wrap to 0.
std::uint16_t header_bytes_per_line(ImageInfo info) {
    return static_cast<std::uint16_t>(((static_cast<std::uint32_t>(info.width) + 15) >> 4) << 1);
}

// Codes one line of `count` bytes; the last byte gets its bits beyond the
// width forced to the input's white before any inversion. 0 or the status of
// the failed put.
[[nodiscard]] Status write_line(const std::uint8_t* line, std::uint16_t count,
                                std::uint8_t pixel_mask, bool is_art, bool invert,
                                std::FILE* out) {
    const std::uint8_t flip = invert ? 0xFF : 0x00;
    auto prepared = [&](std::uint16_t i) {
        std::uint8_t b = line[i];
        if (i == count - 1) {
            b = is_art ? static_cast<std::uint8_t>(b | ~pixel_mask)
                       : static_cast<std::uint8_t>(b & pixel_mask);
        }
        return static_cast<std::uint8_t>(b ^ flip);
    };

    std::uint8_t value = prepared(0);
    unsigned run = 1;
    for (std::uint16_t i = 1; i < count; ++i) {
        const std::uint8_t b = prepared(i);
        if (b == value) {
            if (++run == LONGEST_RUN) {
                if (write_pcx_run(value, run, out) == 0) return write_failure_status();
                run = 0;
            }
            continue;
        }
        if (run > 0 && write_pcx_run(value, run, out) == 0) return write_failure_status();
        value = b;
        run = 1;
    }
    if (run > 0 && write_pcx_run(value, run, out) == 0) return write_failure_status();
    if ((count & 1) && write_pcx_run(flip, 1, out) == 0) return write_failure_status();
    return 0;
}

}  // namespace

int write_pcx_run(std::uint8_t value, unsigned n, std::FILE* out) {
    if (n == 0) return 0;
    errno = 0;
    if (n == 1 && value < 0xC0) return putc_unlocked(value, out) == EOF ? 0 : 1;
    if (putc_unlocked(static_cast<int>(0xC0 | n), out) == EOF) return 0;
    if (putc_unlocked(value, out) == EOF) return 0;
    return 2;
}

Status write_header(ImageInfo info, std::int16_t /*option*/, std::FILE* out) {
    std::uint8_t header[HEADER_SIZE] = {};
    header[0] = 0x0A;
    header[1] = 5;
    header[2] = 1;
    header[3] = 1;
    put_word(header + 8, static_cast<std::uint16_t>(info.width - 1));
    put_word(header + 10, static_cast<std::uint16_t>(info.height - 1));
    put_word(header + 12, info.width);
    put_word(header + 14, info.height);
    std::memset(header + 19, 0xFF, 3);  // palette entry 1: white
    header[65] = 1;
    put_word(header + 66, header_bytes_per_line(info));
    errno = 0;
    if (std::fwrite(header, sizeof header, 1, out) != 1) return write_failure_status();
    return 0;
}

Status write_image_data(ImageInfo info, int reverse, const std::uint8_t* lines,
                        RowPosition /*position*/, std::uint16_t line_count,
                        std::int16_t /*option*/, std::FILE* out) {
    if (line_count == 0) return 0;
    const std::uint16_t count = line_bytes(info);
    if (count == 0) return ERR_NO_MEMORY;

    const bool is_art = info.is_art != 0;
    const bool invert = is_art == (reverse != 0);
    const unsigned padding_bits = 8u * count - info.width;
    const auto pixel_mask = static_cast<std::uint8_t>(0xFF << padding_bits);
    const std::size_t stride = count + ((info.even_padded && (count & 1)) ? 1 : 0);
    for (std::uint16_t n = 0; n < line_count; ++n, lines += stride) {
        if (Status s = write_line(lines, count, pixel_mask, is_art, invert, out)) return s;
    }
    return 0;
}

Status write_trailer(ImageInfo /*info*/, std::int16_t /*option*/, std::FILE* /*out*/) {
    return 0;
}

}  // namespace pcx
