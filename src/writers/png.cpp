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

   Compression: the option number 1 to 9 is zlib's level; every other number
   gives DEFAULT_LEVEL.

   Nothing varies from run to run: no tIME chunk, no text.

   Limits: a picture without lines cannot be a PNG (IHDR needs a height of
   at least 1): write_header fails with ERR_NO_LINES. W = 0 and W > 65528
   give N = 0, and write_header fails with ERR_NO_MEMORY.

   State: the library's context and one row buffer live from write_header to
   write_trailer; a failure releases them in the call that failed, and
   write_header releases whatever a failed picture left. */

#include "writers/png.h"

#include <spng.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "writers/writer_kit.h"

namespace png {
namespace {

constexpr int DEFAULT_LEVEL = 6;
constexpr std::uint8_t BIT_DEPTH = 1;
constexpr std::uint8_t UNIT_METRE = 1;

// One picture at a time, as the run converts them.
struct Encoder {
    spng_ctx* context = nullptr;
    std::uint8_t* row = nullptr;  // the line as the file stores it
    std::uint16_t bytes = 0;
    std::FILE* out = nullptr;
    Status write_failure = 0;  // what the write callback met, 0 while none
};

Encoder encoder;

void release() {
    spng_ctx_free(encoder.context);
    std::free(encoder.row);
    encoder = Encoder{};
}

// The library hands over whole pieces of the file here.
int write_to_stream(spng_ctx*, void*, void* data, std::size_t length) {
    if (Status s = write_block(data, length, encoder.out)) {
        encoder.write_failure = s;
        return SPNG_IO_ERROR;
    }
    return 0;
}

// The status of a library call that did not succeed, after which the
// picture is given up.
Status fail_with(int result) {
    Status s = encoder.write_failure ? encoder.write_failure
               : result == SPNG_EMEM ? ERR_NO_MEMORY
                                     : ERR_WRITE_FAILED;
    release();
    return s;
}

std::uint32_t pixels_per_metre(std::uint16_t per_inch) {
    return (std::uint32_t{per_inch} * 10000u + 127u) / 254u;
}

// The zlib level an option number asks for: 1 to 9 as given, every other
// number the default.
int compression_level(std::int16_t option) { return option >= 1 && option <= 9 ? option : DEFAULT_LEVEL; }

}  // namespace

Status write_header(ImageInfo info, std::int16_t option, std::FILE* out) {
    release();
    if (info.height == 0) return ERR_NO_LINES;
    encoder.bytes = line_bytes(info.width);
    if (encoder.bytes == 0) return ERR_NO_MEMORY;
    encoder.out = out;
    encoder.row = static_cast<std::uint8_t*>(std::malloc(encoder.bytes));
    encoder.context = spng_ctx_new(SPNG_CTX_ENCODER);
    if (!encoder.row || !encoder.context) {
        release();
        return ERR_NO_MEMORY;
    }
    spng_ihdr ihdr = {};
    ihdr.width = info.width;
    ihdr.height = info.height;
    ihdr.bit_depth = BIT_DEPTH;
    ihdr.color_type = SPNG_COLOR_TYPE_GRAYSCALE;
    ihdr.interlace_method = SPNG_INTERLACE_NONE;
    spng_phys phys = {pixels_per_metre(info.x_density), pixels_per_metre(info.y_density), UNIT_METRE};
    int result = spng_set_png_stream(encoder.context, write_to_stream, nullptr);
    if (!result) result = spng_set_ihdr(encoder.context, &ihdr);
    if (!result) result = spng_set_phys(encoder.context, &phys);
    if (!result) result = spng_set_option(encoder.context, SPNG_IMG_COMPRESSION_LEVEL, compression_level(option));
    if (!result) result = spng_set_option(encoder.context, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_NONE);
    if (!result) result = spng_encode_image(encoder.context, nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE);
    return result ? fail_with(result) : 0;
}

Status write_image_data(ImageInfo info, int reverse, const std::uint8_t* lines, RowPosition,
                        std::uint16_t line_count, std::int16_t, std::FILE*) {
    if (!encoder.context) return ERR_WRITE_FAILED;
    const std::size_t stride = line_stride(info, encoder.bytes);
    for (std::uint16_t k = 0; k < line_count; ++k, lines += stride) {
        std::memcpy(encoder.row, lines, encoder.bytes);
        make_white_set(encoder.row, encoder.bytes, info, reverse);
        // The last row gives SPNG_EOI: the image data are complete.
        int result = spng_encode_row(encoder.context, encoder.row, encoder.bytes);
        if (result != 0 && result != SPNG_EOI) return fail_with(result);
    }
    return 0;
}

Status write_trailer(ImageInfo, std::int16_t, std::FILE*) {
    if (!encoder.context) return ERR_WRITE_FAILED;
    // After the image, the chunks still to come: IEND.
    int result = spng_encode_chunks(encoder.context);
    if (result) return fail_with(result);
    release();
    return 0;
}

}  // namespace png
