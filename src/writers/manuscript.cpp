/* Lotus Manuscript writer: one writer for the extensions scg, bit and rle.

   The form follows the option number alone (the writer is not told which
   extension chose it): 0 gives the B form, any other number (negative ones
   too) the R form. The extension never changes a byte.

   File layout
     header (9 bytes), then H lines, top line first; nothing between the
     lines and nothing after the last one.

   Header, words little-endian
     offset  width  value
     0       1      form letter: 'B' (0x42) or 'R' (0x52)
     1       2      X, pixels per inch
     3       2      Y, lines per inch
     5       2      H, number of lines
     7       2      N = (W + 7) >> 3, bytes per line, computed in 16 bits

   B form line: its N bytes, leftmost pixel in the most significant bit.

   R form line: run bytes covering all 8 * N pixels left to right, the
   padding bits of the last byte included; runs never span two lines and the
   line end is not marked (a reader counts 8 * N pixels).
     bit 7      colour of the run, as in the B form
     bits 0-6   length 1..127; 0 stands for 128, the longest run
   A line takes between ceil(8 * N / 128) and 8 * N run bytes.

   Pixels
     A set bit is black without reverse video, white with it, for every input
     kind. The bits of the last byte beyond W are white (0) without reverse
     video and black (1) with it.

   Limits
     W, H, X, Y are 16-bit. N is 0 for W = 0 and W > 65528; such a picture
     gets a header with 0 bytes per line and fails at its first line with
     8101, as a line buffer of 0 bytes cannot be obtained.
*/
#include "writers/manuscript.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace manuscript {
namespace {

constexpr std::size_t HEADER_SIZE = 9;
constexpr unsigned LONGEST_RUN = 128;

// Line length in bytes, kept in 16 bits like every header quantity.
std::uint16_t row_bytes(std::uint16_t width) {
    return static_cast<std::uint16_t>(static_cast<std::uint16_t>(width + 7) >> 3);
}

// Distance between consecutive lines in the caller's buffer.
std::size_t line_stride(const ImageInfo& info, std::uint16_t row) {
    return row + ((info.even_padded && (row & 1)) ? 1 : 0);
}

bool runs_wanted(std::int16_t option) { return option != 0; }

void put_word_le(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

// A request for 0 bytes counts as failed, as on the system this came from.
std::uint8_t* obtain(std::size_t size) {
    return size == 0 ? nullptr : static_cast<std::uint8_t*>(std::malloc(size));
}

// Turns the caller's line in `line` (N > 0 bytes) into black-as-set pixels
// with white padding bits, or the inverse under reverse video.
void prepare_line(std::uint8_t* line, std::uint16_t row, const ImageInfo& info, int reverse) {
    unsigned padding = 8u * row - info.width;
    std::uint8_t pixel_mask = static_cast<std::uint8_t>(0xFF << padding);
    std::uint8_t& last = line[row - 1];
    if (info.is_art)
        last |= static_cast<std::uint8_t>(~pixel_mask);
    else
        last &= pixel_mask;
    if ((info.is_art != 0) != (reverse != 0))
        for (std::uint16_t i = 0; i < row; ++i) line[i] = static_cast<std::uint8_t>(~line[i]);
}

// Writes the prepared line as its plain bytes in one block.
Status write_plain(const std::uint8_t* line, std::uint16_t row, std::FILE* out) {
    errno = 0;
    if (std::fwrite(line, row, 1, out) != 1) return write_failure_status();
    return 0;
}

// Puts one run byte: the colour in bit 7, the length modulo 128 below it.
bool put_run(unsigned colour, unsigned length, std::FILE* out) {
    errno = 0;
    return putc_unlocked(static_cast<int>((colour << 7) | (length & 0x7F)), out) != EOF;
}

// Writes the prepared line as runs of at most 128 pixels, one byte each.
Status write_runs(const std::uint8_t* line, std::uint16_t row, std::FILE* out) {
    unsigned colour = line[0] >> 7;
    unsigned length = 0;
    for (std::uint16_t i = 0; i < row; ++i) {
        unsigned byte = line[i];
        for (int bit = 7; bit >= 0; --bit) {
            unsigned pixel = (byte >> bit) & 1;
            if (pixel != colour || length == LONGEST_RUN) {
                if (!put_run(colour, length, out)) return write_failure_status();
                colour = pixel;
                length = 0;
            }
            ++length;
        }
    }
    if (!put_run(colour, length, out)) return write_failure_status();
    return 0;
}

}  // namespace

// Writes the 9-byte header; the option number picks the form letter.
Status write_header(ImageInfo info, std::int16_t option, std::FILE* out) {
    std::uint8_t header[HEADER_SIZE];
    header[0] = runs_wanted(option) ? 'R' : 'B';
    put_word_le(header + 1, info.x_density);
    put_word_le(header + 3, info.y_density);
    put_word_le(header + 5, info.height);
    put_word_le(header + 7, row_bytes(info.width));
    errno = 0;
    if (std::fwrite(header, sizeof header, 1, out) != 1) return write_failure_status();
    return 0;
}

// Writes `line_count` lines from `lines` in the form the option number
// selects; the caller's buffer is left as it is. Returns 8101 when the line
// buffer cannot be obtained (always so for N = 0), else 0 or the status of
// the first failed write.
Status write_image_data(ImageInfo info, int reverse, const std::uint8_t* lines, RowPosition,
                        std::uint16_t line_count, std::int16_t option, std::FILE* out) {
    std::uint16_t row = row_bytes(info.width);
    std::uint8_t* line = obtain(row);
    if (line == nullptr) return ERR_NO_MEMORY;
    std::size_t stride = line_stride(info, row);
    Status status = 0;
    for (std::uint16_t i = 0; i < line_count && status == 0; ++i, lines += stride) {
        std::memcpy(line, lines, row);
        prepare_line(line, row, info, reverse);
        status = runs_wanted(option) ? write_runs(line, row, out) : write_plain(line, row, out);
    }
    std::free(line);
    return status;
}

// The format has no trailer.
Status write_trailer(ImageInfo, std::int16_t, std::FILE*) { return 0; }

}  // namespace manuscript
