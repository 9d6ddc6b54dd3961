// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

/* WPG writer: a WordPerfect 5 graphics file (version 1.0) holding the picture
   as one monochrome bitmap with run-length coded lines.

   File layout
     file prefix (16 bytes), start record (8 bytes), bitmap record (only when
     the picture has at least one line), end record (2 bytes).
     Every number is little-endian.

   File prefix
     offset  width  value
     0       4      FF 57 50 43  (0xFF "WPC")
     4       4      16           offset of the first record
     8       1      1            product type
     9       1      0x16         file type: graphics
     10      1      1            major version
     11      1      0            minor version
     12      2      0            encryption key: none
     14      2      0            reserved

   Record header: type byte, then the length L of the content after it
     L < 255, short form        one byte L
     255 <= L < 32768           FF, L as a word
     L >= 32768 or long forced  FF, high word of L | 0x8000, low word of L

   Start record (type 0x0F, length 6)
     version 1, flags 0, width W * 1200 / X and height H * 1200 / Y in
     1/1200 inch (32-bit quotient, truncated, low 16 bits kept).

   Bitmap record (type 0x0B, always the six-byte long header)
     W, H, 1 (bits per pixel), X, Y as words, then the coded lines, top first.
     The length stays 10 until the last line is coded; then the header is
     rewritten in place with 10 + the byte count of the coded lines.

   Coded line: N = (W + 7) >> 3 bytes (16-bit; 0 for W = 0 and W > 65528),
   coded by itself as a sequence of
     n (1..127), n bytes       literal
     0x80 + n (2..127), b      n copies of b (b != 0xFF)
     0x80, n (2..255)          n bytes of 0xFF
     0x00, n (1..255)          the previous line n more times (only within one
                               call that is given several lines)

   Pixels
     Leftmost pixel in the most significant bit; black is 0 and white 1
     without reverse video, the other way round with it. The bits of the last
     byte beyond W are white (inverted along with the pixels under reverse
     video).

   End record: 10 00.

   State: the file positions of the bitmap record and of its first coded line
   live in the caller's wpg::State from the first-line call to the last-line
   call, so the output must be seekable.
*/
#include "writers/wpg.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "shared/byte_order.h"
#include "platform/platform.h"
#include "writers/equal_neighbours.h"
#include "writers/writer_kit.h"

namespace wpg {
namespace {

constexpr std::uint8_t START_RECORD = 0x0F;
constexpr std::uint8_t BITMAP_RECORD = 0x0B;
constexpr std::uint8_t END_RECORD = 0x10;
constexpr std::int32_t BITMAP_FIELDS_SIZE = 10;
constexpr std::size_t LONG_HEADER_SIZE = 6;  // a record header in its forced six-byte form

constexpr std::uint8_t REPEAT_CODE = 0x00;
constexpr std::uint8_t RUN_FLAG = 0x80;
constexpr unsigned MAX_LITERAL = 127;
constexpr unsigned MAX_RUN = 127;
constexpr unsigned MAX_WHITE_RUN = 255;  // a run of 0xFF carries its count in a byte of its own
constexpr unsigned MAX_REPEAT = 255;

// Longest coded line: no code takes more than two bytes per byte it covers,
// and the last code of a line is followed by nothing.
constexpr std::size_t MAX_CODED_LINE = 2 * MAX_LINE_BYTES;

// A length in 1/1200 inch: the 32-bit quotient, cut to 16 bits; 0 for density 0.
std::uint16_t twelve_hundredths(std::uint16_t pixels, std::uint16_t density) {
    if (density == 0) return 0;
    return static_cast<std::uint16_t>(std::uint32_t{pixels} * 1200u / density);
}

// A record's type and content length in the shortest allowed form, or the
// six-byte form when forced, into `bytes`; returns how many it took (2, 4
// or 6).
std::size_t record_header_bytes(std::uint8_t type, std::int32_t length, bool force_long,
                                std::uint8_t bytes[LONG_HEADER_SIZE]) {
    bytes[0] = type;
    if (!force_long && length < 255) {
        bytes[1] = static_cast<std::uint8_t>(length & 0xFF);
        return 2;
    }
    bytes[1] = 0xFF;
    if (!force_long && length < 32768) {
        bytes[2] = static_cast<std::uint8_t>(length & 0xFF);
        bytes[3] = static_cast<std::uint8_t>((length >> 8) & 0xFF);
        return 4;
    }
    const auto bits = static_cast<std::uint32_t>(length);
    bytes[2] = static_cast<std::uint8_t>((bits >> 16) & 0xFF);
    bytes[3] = static_cast<std::uint8_t>(((bits >> 24) & 0xFF) | 0x80);
    bytes[4] = static_cast<std::uint8_t>(bits & 0xFF);
    bytes[5] = static_cast<std::uint8_t>((bits >> 8) & 0xFF);
    return LONG_HEADER_SIZE;
}

// Puts a record's header, byte by byte; true when the stream's error
// indicator is clear afterwards.
bool write_wpg_record_header(std::uint8_t type, std::int32_t length, bool force_long,
                             std::FILE* out) {
    std::uint8_t bytes[LONG_HEADER_SIZE];
    const std::size_t size = record_header_bytes(type, length, force_long, bytes);
    for (std::size_t i = 0; i < size; ++i) put_byte_unlocked(bytes[i], out);
    return !std::ferror(out);
}

// The record header as a status: 0, or errno / 8102 when the stream failed.
Status record_header(std::uint8_t type, std::int32_t length, bool force_long, std::FILE* out) {
    errno = 0;
    return write_wpg_record_header(type, length, force_long, out) ? 0 : write_failure_status();
}

// Writes the bitmap record's header with the placeholder length and its five
// fields, and notes where the record and its coded lines start. The coded
// lines follow the header and the fields, which either went out whole or
// failed the call; no second position query is needed.
Status begin_bitmap_record(State& state, const ImageInfo& info, std::FILE* out) {
    state.record_start = static_cast<std::int32_t>(std::ftell(out));
    if (Status s = record_header(BITMAP_RECORD, BITMAP_FIELDS_SIZE, true, out)) return s;
    std::uint8_t fields[BITMAP_FIELDS_SIZE];
    put_le16s(fields, {info.width, info.height, 1, info.x_density, info.y_density});
    if (Status s = write_block(fields, sizeof fields, out)) return s;
    state.data_start = state.record_start + static_cast<std::int32_t>(LONG_HEADER_SIZE + BITMAP_FIELDS_SIZE);
    return 0;
}

// Rewrites the bitmap record's header in place with the final length; the
// stream stays at the end of the coded lines. A stream with no position (a
// pipe) fails as the seek back to the record fails there.
Status finish_bitmap_record(const State& state, std::FILE* out) {
    errno = 0;
    const long end = std::ftell(out);
    if (end == -1) {
        const int tell_errno = errno;
        if (seek_stream(out, state.record_start) != 0) return write_failure_status();
        errno = tell_errno;
        return write_failure_status();
    }
    const std::int32_t length = static_cast<std::int32_t>(end) - state.data_start + BITMAP_FIELDS_SIZE;
    std::uint8_t header[LONG_HEADER_SIZE];
    const std::size_t size = record_header_bytes(BITMAP_RECORD, length, true, header);
    if (write_stream_at(out, state.record_start, header, size) != 0) return write_failure_status();
    return 0;
}

// Builds the next code from line[at..n) into `code`; returns the code's size
// and advances `at` past the bytes it covers.
//
// The plain algorithm: two or more equal bytes make a run, of at most 127
// (255 for 0xFF); any other byte opens a literal, which takes bytes until
// the next one equals the last taken (that one is handed back and starts
// the next run) or it holds 127. A full literal ends before the next byte is
// looked at: 127 bytes whose last equals the byte after them give 7F and
// all 127, and the equal byte opens the next code. The fast paths take
// eight literal bytes at once where no two neighbours among them are equal,
// and find a run's end eight bytes at a time (run_end).
// reference_coders_test.cpp holds it to the plain algorithm byte for byte,
// and formats_e2e_test.cpp has outside decoders read every layout back.
std::size_t next_code(const std::uint8_t* line, std::size_t n, std::size_t& at,
                      std::uint8_t* code) {
    unsigned literal = 1;
    unsigned copies = 0;  // run bytes after the first, set when the code is a run
    code[1] = line[at++];
    while (at < n) {
        if (literal + 8 <= MAX_LITERAL && at + 8 <= n &&
            !has_equal_neighbours(line + at - 1)) {
            // The next eight bytes each differ from the one before: all literal.
            std::memcpy(code + literal + 1, line + at, 8);
            literal += 8;
            at += 8;
            if (literal == MAX_LITERAL) break;
            continue;
        }
        const std::uint8_t next = line[at];
        const std::uint8_t last = code[literal];
        if (next == last) {
            if (literal > 1) {
                // Equal neighbours belong to a run: hand the last byte to the next code.
                --literal;
                --at;
                break;
            }
            // The first byte starts a run: its end, found eight bytes at a time.
            const std::uint8_t* const first = line + at - 1;
            const std::uint8_t* const stop = run_end(first, line + n, last == 0xFF ? MAX_WHITE_RUN : MAX_RUN);
            copies = static_cast<unsigned>(stop - first) - 1;
            at = static_cast<std::size_t>(stop - line);
            break;
        }
        code[++literal] = next;
        ++at;
        if (literal == MAX_LITERAL) break;
    }
    if (copies > 0) {
        const unsigned run = copies + 1;
        if (code[1] == 0xFF) {
            code[0] = RUN_FLAG;
            code[1] = static_cast<std::uint8_t>(run);
        } else {
            code[0] = static_cast<std::uint8_t>(RUN_FLAG + run);
        }
        return 2;
    }
    code[0] = static_cast<std::uint8_t>(literal);
    return literal + 1;
}

// Codes one prepared line into a local buffer, code after code, and writes
// it as one block.
Status write_coded_line(const std::uint8_t* line, std::uint16_t n, std::FILE* out) {
    std::uint8_t coded[MAX_CODED_LINE];
    std::size_t size = 0;
    std::size_t at = 0;
    while (at < n) size += next_code(line, n, at, coded + size);
    return write_block(coded, size, out);
}

Status write_repeat(unsigned count, std::FILE* out) {
    const std::uint8_t code[2] = {REPEAT_CODE, static_cast<std::uint8_t>(count)};
    return write_block(code, sizeof code, out);
}

// Codes the lines of one call; a line equal to the one coded before it in
// this call becomes part of a repeat code instead.
Status write_lines(const ImageInfo& info, int reverse, const std::uint8_t* lines,
                   std::uint16_t line_count, std::uint16_t n, std::FILE* out) {
    std::uint8_t first_buffer[MAX_LINE_BYTES];
    std::uint8_t second_buffer[MAX_LINE_BYTES];
    std::uint8_t* current = first_buffer;
    std::uint8_t* previous = second_buffer;
    const std::size_t stride = line_stride(info, n);
    unsigned repeats = 0;
    for (std::uint16_t k = 0; k < line_count; ++k) {
        copy_white_set(current, lines + k * stride, n, info, reverse);
        if (k > 0 && std::memcmp(current, previous, n) == 0) {
            if (++repeats == MAX_REPEAT) {
                if (Status s = write_repeat(repeats, out)) return s;
                repeats = 0;
            }
            continue;
        }
        if (repeats > 0) {
            if (Status s = write_repeat(repeats, out)) return s;
            repeats = 0;
        }
        if (Status s = write_coded_line(current, n, out)) return s;
        std::swap(current, previous);
    }
    if (repeats > 0) return write_repeat(repeats, out);
    return 0;
}

}  // namespace

// Writes the file prefix and the start record with the picture's size in
// 1/1200 inch. The option number has no meaning here.
Status write_header(State& /*state*/, ImageInfo info, std::int16_t /*option*/, std::FILE* out) {
    static constexpr std::uint8_t prefix[16] = {0xFF, 0x57, 0x50, 0x43, 16, 0, 0, 0,
                                                1,    0x16, 1,    0,    0,  0, 0, 0};
    if (Status s = write_block(prefix, sizeof prefix, out)) return s;
    if (Status s = record_header(START_RECORD, 6, false, out)) return s;
    std::uint8_t content[6] = {1, 0};
    put_le16s(content + 2, {twelve_hundredths(info.width, info.x_density),
                            twelve_hundredths(info.height, info.y_density)});
    return write_block(content, sizeof content, out);
}

// Codes `line_count` lines from the caller's buffer (left unchanged). The
// first line's call opens the bitmap record; the call that codes the last
// line sets its length. Fails with 8101 for a line of 0 bytes, after the
// record has been opened.
Status write_image_data(State& state, ImageInfo info, int reverse, const std::uint8_t* lines,
                        RowPosition position, std::uint16_t line_count, std::int16_t /*option*/,
                        std::FILE* out) {
    if (position == First)
        if (Status s = begin_bitmap_record(state, info, out)) return s;
    const std::uint16_t n = line_bytes(info.width);
    if (n == 0) return ERR_NO_MEMORY;
    if (Status s = write_lines(info, reverse, lines, line_count, n, out)) return s;
    // A first-line call that holds every line (always so for one line high) is also the last.
    const bool codes_last_line = position == Last || (position == First && line_count >= info.height);
    if (codes_last_line) return finish_bitmap_record(state, out);
    return 0;
}

// The end record has no content.
Status write_trailer(State& /*state*/, ImageInfo /*info*/, std::int16_t /*option*/, std::FILE* out) {
    return record_header(END_RECORD, 0, false, out);
}

}  // namespace wpg
