// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

/* PNG writer: one grayscale image of bit depth 1, not interlaced, encoded
   row by row by libspng, with zlib doing the deflate, the filtering and the
   CRCs left to the library.

   File layout (all written by the library)
     signature, IHDR, pHYs, IDAT chunks, IEND

   IHDR: width W and height H as the writer gets them, bit depth 1, colour
   type 0 (grayscale), compression 0, filter 0, interlace 0.

   pHYs: the densities in pixels per metre, unit 1 (the metre), each
   rounded to the nearest integer: X * 10000 / 254 (72 per inch is 2835).

   Rows: N = (W + 7) >> 3 bytes, the leftmost pixel in the most significant
   bit, 0 black and 1 white; the bits beyond W are white, inverted with the
   pixels under reverse video. Every row is filtered with filter type 0
   (none), the usual choice for images of less than 8 bits a pixel.

   Compression: the option number LOWEST_LEVEL to HIGHEST_LEVEL (1 to 9) is
   zlib's level; every other number gives DEFAULT_LEVEL (6). The deflate
   window and memory level are sized to the picture's data (deflate_sizes, writers/png_stream.cpp); the zlib header's
   first two bytes say which window was used.

   Nothing varies from run to run: no tIME chunk, no text.

   Limits: a picture without lines cannot be a PNG (IHDR needs a height of
   at least 1): write_header fails with ERR_NO_LINES. W = 0 and W > 65528
   give N = 0, and write_header fails with ERR_NO_MEMORY.

   State: the library's context (writers/png_stream.h) and one row buffer
   live in the caller's png::State from write_header to write_trailer; a
   failure releases them in the call that failed, and write_header releases
   whatever a failed picture left. The memory the library allocates is kept
   for the thread's next picture (writers/png_stream.cpp). */

#include "writers/png.h"

#include <new>

#include "writers/writer_kit.h"

namespace png {
namespace {

void release_picture(State& state) {
    release(state.stream);
    state.row.reset();
    state.bytes = 0;
}

// A failed step gives the picture up.
Status given_up_on(State& state, Status s) {
    if (s) release_picture(state);
    return s;
}

// The zlib level an option number asks for: a level as given, every other
// number the default.
int compression_level(std::int16_t option) {
    return option >= LOWEST_LEVEL && option <= HIGHEST_LEVEL ? option : DEFAULT_LEVEL;
}

}  // namespace

Status write_header(State& state, ImageInfo info, std::int16_t option, std::FILE* out) {
    release_picture(state);
    if (info.height == 0) return ERR_NO_LINES;
    state.bytes = line_bytes(info.width);
    if (state.bytes == 0) return ERR_NO_MEMORY;
    state.row.reset(new (std::nothrow) std::uint8_t[state.bytes]);
    if (!state.row) {
        release_picture(state);
        return ERR_NO_MEMORY;
    }
    StreamHeader header;
    header.width = info.width;
    header.height = info.height;
    header.bit_depth = 1;
    header.x_density = info.x_density;
    header.y_density = info.y_density;
    header.level = compression_level(option);
    return given_up_on(state, start(state.stream, header, out));
}

Status write_image_data(State& state, ImageInfo info, int reverse, const std::uint8_t* lines, RowPosition,
                        std::uint16_t line_count, std::int16_t, std::FILE*) {
    if (!state.stream.context) return ERR_WRITE_FAILED;
    const std::size_t stride = line_stride(info, state.bytes);
    std::uint8_t* row = state.row.get();
    for (std::uint16_t k = 0; k < line_count; ++k, lines += stride) {
        copy_white_set(row, lines, state.bytes, info, reverse);
        if (Status s = write_row(state.stream, row, state.bytes)) return given_up_on(state, s);
    }
    return 0;
}

Status write_trailer(State& state, ImageInfo, std::int16_t, std::FILE*) {
    if (!state.stream.context) return ERR_WRITE_FAILED;
    // After the image, the chunks still to come: IEND.
    return given_up_on(state, finish(state.stream));
}

}  // namespace png
