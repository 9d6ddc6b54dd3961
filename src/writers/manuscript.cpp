// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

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
#include <cstring>

#include "shared/byte_order.h"
#include "writers/writer_kit.h"

namespace manuscript {
namespace {

constexpr std::size_t HEADER_SIZE = 9;
constexpr unsigned LONGEST_RUN = 128;

bool runs_wanted(std::int16_t option) { return option != 0; }


// The runs inside one byte of pixels, leftmost first: the first and the last
// run (the only one when all eight pixels agree) may continue into the
// neighbouring bytes, the runs between them are complete and already coded.
struct alignas(16) ByteRuns {
    std::uint8_t lead = 0;        // length of the first run, 1..8
    std::uint8_t lead_code = 0;   // its colour in bit 7 and its length
    std::uint8_t tail = 0;        // length of the last run, when there are two or more
    std::uint8_t middle_count = 0;
    std::uint8_t middle[8] = {};  // run bytes of the complete runs, at most 6
};
static_assert(sizeof(ByteRuns) == 16, "one entry per aligned 16 bytes keeps the lookup one shift");

constexpr ByteRuns runs_of(unsigned byte) {
    ByteRuns r;
    unsigned lengths[8] = {};
    unsigned colours[8] = {};
    unsigned count = 0;
    for (int bit = 7; bit >= 0; --bit) {
        unsigned pixel = (byte >> bit) & 1;
        if (count == 0 || colours[count - 1] != pixel) colours[count++] = pixel;
        ++lengths[count - 1];
    }
    r.lead = static_cast<std::uint8_t>(lengths[0]);
    r.lead_code = static_cast<std::uint8_t>((colours[0] << 7) | lengths[0]);
    r.tail = static_cast<std::uint8_t>(lengths[count - 1]);
    for (unsigned i = 1; i + 1 < count; ++i)
        r.middle[r.middle_count++] = static_cast<std::uint8_t>((colours[i] << 7) | lengths[i]);
    return r;
}

struct RunTable {
    ByteRuns entry[256];
    constexpr RunTable() {
        for (unsigned b = 0; b < 256; ++b) entry[b] = runs_of(b);
    }
};

constexpr RunTable run_table;

// Run bytes are worked out into this buffer, then put. One byte of pixels
// adds at most 9 run bytes (the open run, a cut at 128, the first run and
// six between), and copying the runs between stores 8 at a time, one beyond.
constexpr std::size_t RUN_BUFFER_SIZE = 8192;
constexpr std::size_t MAX_RUN_BYTES_PER_BYTE = 9;
constexpr std::size_t RUN_BUFFER_LIMIT = RUN_BUFFER_SIZE - 16;

// Puts the run bytes one at a time into the stream's buffer, which gathers
// them; a failed put ends the line there. errno is cleared once for them all:
// a put that succeeds leaves it alone, and the failed one sets it.
Status put_run_bytes(const std::uint8_t* bytes, std::size_t size, std::FILE* out) {
    errno = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (put_byte_unlocked(bytes[i], out) == EOF) return write_failure_status();
    }
    return 0;
}

// Writes the prepared line of n bytes as runs of at most 128 pixels, one byte
// each: the colour in bit 7, the length modulo 128 below it.
//
// The plain algorithm: walk the 8 * n pixels left to right, counting equal
// neighbours; where the colour changes and at the line's end, put the run
// just ended, cut into runs of 128 and a last one of 1 to 128. The fast path
// goes byte by byte through run_table instead, keeping the run still open as
// its colour (0 or 0x80, in place) and its length.
// reference_coders_test.cpp holds it to the plain algorithm byte for byte
// across byte boundaries, 128-pixel cuts and padding, and
// formats_e2e_test.cpp reads every layout and width back through the
// tests' own reader.
Status write_runs(const std::uint8_t* line, std::uint16_t n, std::FILE* out) {
    std::uint8_t buffer[RUN_BUFFER_SIZE];
    std::size_t size = 0;
    unsigned colour = line[0] & 0x80u;
    unsigned length = 0;
    std::uint16_t i = 0;
    while (i < n) {
        // As many bytes as surely fit before the buffer must be written.
        const std::size_t room = (RUN_BUFFER_LIMIT - size) / MAX_RUN_BYTES_PER_BYTE;
        const std::uint16_t stop = static_cast<std::uint16_t>(static_cast<std::size_t>(n - i) < room ? n : i + room);
        while (i < stop) {
            if (length <= LONGEST_RUN - 8) {
                // The common case of a busy line, bytes with two runs or more:
                // the open run either ends before the byte or is ended by the
                // byte's first run, and cannot reach 128. Its run byte is
                // stored in any case, then overwritten by the first run's when
                // that continues it. Afterwards the open run is the byte's
                // last, shorter than 8, so the loop need not look again.
                for (; i < stop; ++i) {
                    const unsigned byte = line[i];
                    const ByteRuns& runs = run_table.entry[byte];
                    if (runs.lead == 8) break;
                    const unsigned ends = ((byte & 0x80u) ^ colour) >> 7;
                    buffer[size] = static_cast<std::uint8_t>(colour | length);
                    buffer[size + ends] = static_cast<std::uint8_t>(runs.lead_code + (length & (ends - 1u)));
                    std::memcpy(buffer + size + ends + 1, runs.middle, sizeof runs.middle);
                    size += ends + 1u + runs.middle_count;
                    colour = (byte & 1u) << 7;
                    length = runs.tail;
                }
                if (i == stop) break;
            }
            const unsigned byte = line[i++];
            const ByteRuns& runs = run_table.entry[byte];
            const unsigned lead_colour = byte & 0x80u;
            // The open run ends here unless the byte's first run continues
            // it. Which of the two is as unpredictable as the picture, so no
            // branch decides: the run byte is stored in any case and kept only
            // when the run ends (ends is 1), and the mask ends - 1 keeps the
            // length only when it goes on.
            const unsigned ends = (lead_colour ^ colour) >> 7;
            buffer[size] = static_cast<std::uint8_t>(colour | (length & 0x7Fu));
            size += ends;
            length = runs.lead + (length & (ends - 1u));
            colour = lead_colour;
            if (length > LONGEST_RUN) {
                buffer[size++] = static_cast<std::uint8_t>(colour);
                length -= LONGEST_RUN;
            }
            if (runs.lead < 8) {
                // The first run ends inside the byte; the last one stays open.
                buffer[size] = static_cast<std::uint8_t>(colour | (length & 0x7Fu));
                std::memcpy(buffer + size + 1, runs.middle, sizeof runs.middle);
                size += 1u + runs.middle_count;
                colour = (byte & 1u) << 7;
                length = runs.tail;
            }
        }
        if (i < n) {
            if (Status s = put_run_bytes(buffer, size, out)) return s;
            size = 0;
        }
    }
    buffer[size++] = static_cast<std::uint8_t>(colour | (length & 0x7Fu));
    return put_run_bytes(buffer, size, out);
}

}  // namespace

// Writes the 9-byte header; the option number picks the form letter.
Status write_header(ImageInfo info, std::int16_t option, std::FILE* out) {
    std::uint8_t header[HEADER_SIZE];
    header[0] = runs_wanted(option) ? 'R' : 'B';
    put_le16s(header + 1, {info.x_density, info.y_density, info.height, line_bytes(info.width)});
    return write_block(header, sizeof header, out);
}

// Writes `line_count` lines from `lines` in the form the option number
// selects; the caller's buffer is left as it is. Returns 8101 for N = 0,
// else 0 or the status of the first failed write.
Status write_image_data(ImageInfo info, int reverse, const std::uint8_t* lines, RowPosition,
                        std::uint16_t line_count, std::int16_t option, std::FILE* out) {
    std::uint16_t n = line_bytes(info.width);
    // A line buffer of 0 bytes counts as one that cannot be obtained, as on
    // the system this came from.
    if (n == 0) return ERR_NO_MEMORY;
    std::uint8_t line[MAX_LINE_BYTES];
    std::size_t stride = line_stride(info, n);
    Status status = 0;
    for (std::uint16_t i = 0; i < line_count && status == 0; ++i, lines += stride) {
        copy_black_set(line, lines, n, info, reverse);
        status = runs_wanted(option) ? write_runs(line, n, out) : write_block(line, n, out);
    }
    return status;
}

// The format has no trailer.
Status write_trailer(ImageInfo, std::int16_t, std::FILE*) { return 0; }

}  // namespace manuscript
