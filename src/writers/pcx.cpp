// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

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

#include <bit>
#include <cerrno>
#include <cstring>

#include "shared/byte_order.h"
#include "writers/equal_neighbours.h"
#include "writers/pcx_run.h"
#include "writers/writer_kit.h"

namespace pcx {

namespace {

constexpr std::size_t HEADER_SIZE = 128;
constexpr unsigned LONGEST_RUN = 63;

// Kept in 32 bits: widths 65521 to 65528 need 8192 bytes, which a 16-bit
// sum of width + 15 would wrap to 0.
std::uint16_t header_bytes_per_line(ImageInfo info) {
    return static_cast<std::uint16_t>(((static_cast<std::uint32_t>(info.width) + 15) >> 4) << 1);
}

// A coded line can be twice as long as its bytes, plus the padding byte,
// itself coded in two bytes when it is 0xFF.
constexpr std::size_t MAX_CODED_LINE = 2 * MAX_LINE_BYTES + 2;
// code_run may store one byte beyond what it uses.
constexpr std::size_t CODE_BUFFER_SIZE = MAX_CODED_LINE + 1;

// Codes one run of n (1 to 63) copies of `value` at `code` and returns the
// bytes used, 1 or 2. Branch-free, as a busy picture makes the choice
// unpredictable: two bytes are stored in any case, and a single byte below
// 0xC0 leaves the second one to be overwritten by what follows.
[[gnu::always_inline]] constexpr std::size_t code_run(std::uint8_t value, unsigned n, std::uint8_t* code) {
    const bool counted = n > 1 || value >= 0xC0;
    code[0] = counted ? static_cast<std::uint8_t>(0xC0 | n) : value;
    code[1] = value;
    return counted ? 2 : 1;
}

// The code of every byte as a run of one: its two code bytes in the low 16
// bits, laid out so that storing those 16 bits puts the first byte first,
// and the count of bytes used above them. Coding a busy stretch is then a
// table read and one two-byte store per byte.
struct SingleCodes {
    std::uint32_t code[256];
    constexpr SingleCodes() : code() {
        for (unsigned b = 0; b < 256; ++b) {
            std::uint8_t bytes[2] = {};
            const std::size_t size = code_run(static_cast<std::uint8_t>(b), 1, bytes);
            const std::uint32_t in_order = std::endian::native == std::endian::little
                                               ? bytes[0] | (std::uint32_t{bytes[1]} << 8)
                                               : (std::uint32_t{bytes[0]} << 8) | bytes[1];
            code[b] = in_order | (static_cast<std::uint32_t>(size) << 16);
        }
    }
};

constexpr SingleCodes single_codes;

// One unaligned store puts both code bytes, as the table laid them out.
[[gnu::always_inline]] inline void store_single(std::uint32_t single, std::uint8_t* at) {
    const auto pair = static_cast<std::uint16_t>(single);
    std::memcpy(at, &pair, 2);
}

// Codes one line of `count` bytes into a local buffer and writes it in one
// block. The line is first copied and made white-set; the padding byte of an
// odd count is a zero byte, inverted along with the line.
//
// The plain algorithm: from each byte, take the run of equal bytes that
// follow it, up to 63, and code it as 0xC0 | n and the byte, or as the byte
// alone when the run is one byte below 0xC0. The fast paths code eight bytes
// at once through single_codes where no two neighbours among them are equal,
// and find a run's end eight bytes at a time (run_end).
// reference_coders_test.cpp holds it to that
// algorithm run through write_pcx_run, byte for byte, over runs around 63,
// bytes from 0xC0 up, busy stretches broken at every offset and random lines;
// pcx_test.cpp holds it to known bytes, and
// formats_e2e_test.cpp has outside readers read every
// layout back.
[[nodiscard]] Status write_line(const std::uint8_t* line, std::uint16_t count,
                                const ImageInfo& info, int reverse, std::FILE* out) {
    std::uint8_t bytes[MAX_LINE_BYTES];
    copy_white_set(bytes, line, count, info, reverse);
    const std::uint8_t padding_byte = inverts_for_white_set(info, reverse) ? 0xFF : 0x00;

    std::uint8_t code[CODE_BUFFER_SIZE];
    std::size_t size = 0;
    const std::uint8_t* const end = bytes + count;
    for (const std::uint8_t* p = bytes; p < end;) {
        if (end - p > 8 && !has_equal_neighbours(p)) {
            // Eight bytes that are each a run of one: the common case in a busy picture.
            for (int k = 0; k < 8; ++k) {
                const std::uint32_t single = single_codes.code[p[k]];
                store_single(single, code + size);
                size += single >> 16;
            }
            p += 8;
            continue;
        }
        const std::uint8_t* q = run_end(p, end, LONGEST_RUN);
        size += code_run(*p, static_cast<unsigned>(q - p), code + size);
        p = q;
    }
    if (count & 1) size += code_run(padding_byte, 1, code + size);
    return write_block(code, size, out);
}

}  // namespace

int write_pcx_run(std::uint8_t value, unsigned n, std::FILE* out) {
    if (n == 0) return 0;
    std::uint8_t code[2];
    const std::size_t size = code_run(value, n, code);
    errno = 0;
    for (std::size_t i = 0; i < size; ++i)
        if (put_byte_unlocked(code[i], out) == EOF) return 0;
    return static_cast<int>(size);
}

Status write_header(ImageInfo info, std::int16_t /*option*/, std::FILE* out) {
    std::uint8_t header[HEADER_SIZE] = {};
    header[0] = 0x0A;
    header[1] = 5;
    header[2] = 1;
    header[3] = 1;
    put_le16s(header + 8, {static_cast<std::uint16_t>(info.width - 1),
                           static_cast<std::uint16_t>(info.height - 1), info.width, info.height});
    std::memset(header + 19, 0xFF, 3);  // palette entry 1: white
    header[65] = 1;
    put_le16(header + 66, header_bytes_per_line(info));
    return write_block(header, sizeof header, out);
}

Status write_image_data(ImageInfo info, int reverse, const std::uint8_t* lines,
                        RowPosition /*position*/, std::uint16_t line_count,
                        std::int16_t /*option*/, std::FILE* out) {
    if (line_count == 0) return 0;
    const std::uint16_t count = line_bytes(info.width);
    if (count == 0) return ERR_NO_MEMORY;

    const std::size_t stride = line_stride(info, count);
    for (std::uint16_t n = 0; n < line_count; ++n, lines += stride) {
        if (Status s = write_line(lines, count, info, reverse, out)) return s;
    }
    return 0;
}

Status write_trailer(ImageInfo /*info*/, std::int16_t /*option*/, std::FILE* /*out*/) {
    return 0;
}

}  // namespace pcx
