// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// GIF writer: a GIF87a file with a two-colour global colour table and a
// single image, LZW-coded row by row as the scan lines arrive.
//
// File layout (words little-endian):
//
//   offset  size  value
//   0       6     "GIF87a"
//   6       2     logical screen width  = picture width in pixels
//   8       2     logical screen height = picture height in lines
//   10      1     0x80: global colour table, 1-bit colour resolution, 2 entries
//   11      1     0: background colour index
//   12      1     0: pixel aspect ratio
//   13      3     00 00 00: colour 0, black
//   16      3     FF FF FF: colour 1, white
//   19      1     0x2C: image separator
//   20      2     0: image left
//   22      2     0: image top
//   24      2     picture width
//   26      2     picture height
//   28      1     0: no local colour table, not interlaced
//   29      1     2: LZW minimum code size
//   30      ...   data sub-blocks: a count byte 1..255, then that many bytes of
//                 the code stream; every sub-block but the last holds 255
//   ...     1     0x00: block terminator
//   ...     1     0x3B: trailer
//
// Pixels: index 0 is black, 1 is white. Each row codes exactly `width`
// pixels, most significant bit first, so the padding bits of a scan line's
// last byte (and the pad byte of even-padded lines) never reach the encoder.
// Limits: width and height 1 to 65535; densities and the option number play
// no part. Memory stays small whatever the height: the encoder's 20,480-byte
// table, one working row and one 255-byte sub-block buffer.
//
// The code stream runs across the calls: the first row starts it, every row
// feeds its pixels and pauses, the last row ends it and closes the data.
#include "writers/gif.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "shared/byte_order.h"
#include "writers/writer_kit.h"

namespace gif {

namespace {

constexpr std::uint8_t MIN_CODE_SIZE = 2;
constexpr std::uint8_t BLOCK_TERMINATOR = 0x00;
constexpr std::uint8_t TRAILER = 0x3B;

// Each call hands its row position to the encoder as the mode: the first row
// starts the code stream, a middle row and the last one continue it. The
// stream ends when the last row's pixels run out, not by its mode.
static_assert(First == lzw::MODE_START && Middle == lzw::MODE_CONTINUE && Last > lzw::MODE_START,
              "row positions are the encoder's modes");

// Up to 64 pixels at hand, the very next in bit 63, so that a pixel costs a
// shift and a count. As next_word's result, `count` is negative (end or
// pause) when none came.
struct PixelWord {
    std::uint64_t bits;
    int count;
};

// Sends the full sub-block, count byte first. A failure is kept for the row
// and later blocks are dropped; the caller empties the buffer either way, so
// it is never written beyond.
[[gnu::noinline, gnu::cold]] void write_full_sub_block(State& writer) {
    if (writer.sink_failure != 0) return;
    Status s = write_byte(SUB_BLOCK_BYTES, writer.out);
    if (s == 0) s = write_block(writer.sub_block, SUB_BLOCK_BYTES, writer.out);
    writer.sink_failure = s;
}

// The encoder's byte sink: gathers the code stream into sub-blocks and sends
// each as soon as it is full. The fill count is a local of the call, so that
// it stays in a register while the encoder runs.
inline void gif_put_byte(State& writer, unsigned& fill, std::uint8_t byte) {
    writer.sub_block[fill++] = byte;
    if (fill == SUB_BLOCK_BYTES) {
        write_full_sub_block(writer);
        fill = 0;
    }
}

// Makes the next line of this call current: copied into the working row and
// made white-set there (index 1 is white), so the driver's buffer stays as it
// was. Returns 0, or the source's end or pause value when there is no line
// to take.
int take_next_row(State& writer) {
    if (writer.rows_left == 0) return lzw::SOURCE_END;
    if (writer.rows_of_call == 0) return lzw::SOURCE_PAUSE;
    --writer.rows_of_call;
    --writer.rows_left;
    std::uint8_t* row = writer.working_row.get();
    copy_white_set(row, writer.next_row, writer.line_bytes, writer.info, writer.reverse);
    writer.next_row += writer.line_stride;
    writer.next_byte = row;
    writer.pixels_left = writer.width;
    return 0;
}

// The next (up to) 64 pixels of the row, taking the next row when this one
// is done. Only the row's `width` pixels are counted, so padding bits are
// never taken, and no byte beyond the working row is read. Kept out of line:
// it runs once per 64 pixels, and the pixel loop keeps its registers.
//
// The plain algorithm: hand the encoder the row's pixels one at a time, the
// most significant bit of each byte first, and stop after `width` of them.
// The fast path gathers up to 64 into a word, the next pixel in bit 63, so
// that gif_next_pixel costs a shift and a count.
// reference_coders_test.cpp holds it to that pixel-by-pixel feed at widths
// 1, 2 and 2041, gif_test.cpp to exactly `width` pixels a row, and
// formats_e2e_test.cpp has outside decoders read every layout back.
[[gnu::noinline]] PixelWord next_word(State& writer) {
    if (writer.pixels_left == 0) {
        const int taken = take_next_row(writer);
        if (taken != 0) return PixelWord{0, taken};
    }
    std::uint64_t bits = 0;
    unsigned count;
    if (writer.pixels_left >= 64) {
        for (int i = 0; i < 8; ++i) bits = bits << 8 | writer.next_byte[i];
        writer.next_byte += 8;
        count = 64;
    } else {
        count = writer.pixels_left;
        const unsigned bytes = (count + 7) / 8;
        for (unsigned i = 0; i < bytes; ++i) bits |= std::uint64_t{writer.next_byte[i]} << (56 - 8 * i);
        writer.next_byte += bytes;
    }
    writer.pixels_left -= count;
    return PixelWord{bits, static_cast<int>(count)};
}

// The encoder's pixel source: the next pixel (1 for a set bit), or the end
// of the picture, or a pause when this call's lines are used up.
inline int gif_next_pixel(State& writer, PixelWord& at_hand) {
    if (at_hand.count == 0) {
        const PixelWord next = next_word(writer);
        if (next.count < 0) return next.count;
        at_hand = next;
    }
    const int pixel = static_cast<int>(at_hand.bits >> 63);
    at_hand.bits <<= 1;
    --at_hand.count;
    return pixel;
}

// First row: the minimum code size, then a fresh state for the picture.
[[nodiscard]] Status start_picture(State& writer, const ImageInfo& info, std::FILE* out) {
    if (Status s = write_byte(MIN_CODE_SIZE, out)) return s;
    writer.fill = 0;
    writer.sink_failure = 0;
    writer.width = info.width;
    // In 32 bits, as no header holds it: lines above 65528 pixels take 8192 bytes.
    writer.line_bytes = line_bytes<std::uint32_t>(info.width);
    writer.rows_left = info.height;
    writer.pixels_left = 0;
    writer.line_stride = line_stride(info, writer.line_bytes);
    writer.working_row.reset();  // left over only by a picture abandoned on a failure
    if (writer.line_bytes != 0) writer.working_row.reset(new (std::nothrow) std::uint8_t[writer.line_bytes]);
    return writer.working_row != nullptr ? 0 : ERR_NO_MEMORY;
}

// Last row: the partial sub-block, if any, and the block terminator.
[[nodiscard]] Status finish_picture(State& writer, std::FILE* out) {
    if (writer.fill > 0) {
        if (Status s = write_byte(static_cast<std::uint8_t>(writer.fill), out)) return s;
        if (Status s = write_block(writer.sub_block, writer.fill, out)) return s;
        writer.fill = 0;
    }
    if (Status s = write_byte(BLOCK_TERMINATOR, out)) return s;
    writer.working_row.reset();
    return 0;
}

}  // namespace

// Writes the signature, the screen descriptor with its colour table and the
// image descriptor: bytes 0 to 28.
Status write_header(State& /*writer*/, ImageInfo info, std::int16_t /*option*/, std::FILE* out) {
    static const std::uint8_t signature[6] = {'G', 'I', 'F', '8', '7', 'a'};
    std::uint8_t screen[13] = {0, 0, 0, 0, 0x80, 0, 0, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF};
    put_le16s(screen, {info.width, info.height});
    std::uint8_t image[10] = {0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put_le16s(image + 5, {info.width, info.height});
    if (Status s = write_block(signature, sizeof signature, out)) return s;
    if (Status s = write_block(screen, sizeof screen, out)) return s;
    return write_block(image, sizeof image, out);
}

// Codes the `line_count` lines at `lines`. The first row of the picture
// starts the code stream, the last one ends it and writes the rest of the
// data; a one-row picture does both in its only call.
Status write_image_data(State& writer, ImageInfo info, int reverse, const std::uint8_t* lines,
                        RowPosition position, std::uint16_t line_count, std::int16_t /*option*/,
                        std::FILE* out) {
    if (position <= First) {
        if (Status s = start_picture(writer, info, out)) return s;
    }
    writer.out = out;
    writer.next_row = lines;
    writer.rows_of_call = line_count;
    writer.info = info;
    writer.reverse = reverse;
    PixelWord at_hand{0, 0};
    unsigned fill = writer.fill;
    errno = 0;
    const std::int16_t coded = lzw::lzw_encode<2>(
        writer.encoder, MIN_CODE_SIZE, position, [&writer, &at_hand] { return gif_next_pixel(writer, at_hand); },
        [&writer, &fill](std::uint8_t byte) { gif_put_byte(writer, fill, byte); });
    writer.fill = fill;
    if (coded != 0) return write_failure_status();
    if (writer.sink_failure != 0) return writer.sink_failure;
    const bool last_row = position >= Last || (position <= First && info.height == 1);
    return last_row ? finish_picture(writer, out) : 0;
}

Status write_trailer(State& /*writer*/, ImageInfo /*info*/, std::int16_t /*option*/, std::FILE* out) {
    return write_byte(TRAILER, out);
}

}  // namespace gif
