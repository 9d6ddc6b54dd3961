// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// libspng's encoder over a stdio stream, with zlib doing the deflate and the
// library the filtering and the CRCs.
#include "writers/png_stream.h"

#include <spng.h>

#include "writers/writer_kit.h"

namespace png {
namespace {

constexpr std::uint8_t UNIT_METRE = 1;

// The library hands over whole pieces of the file here.
int write_to_stream(spng_ctx*, void* user, void* data, std::size_t length) {
    Stream& stream = *static_cast<Stream*>(user);
    if (Status s = write_block(data, length, stream.out)) {
        stream.write_failure = s;
        return SPNG_IO_ERROR;
    }
    return 0;
}

// The status of a library call that did not succeed, after which the file
// is given up.
Status fail_with(Stream& stream, int result) {
    Status s = stream.write_failure ? stream.write_failure
               : result == SPNG_EMEM ? ERR_NO_MEMORY
                                     : ERR_WRITE_FAILED;
    release(stream);
    return s;
}

std::uint32_t pixels_per_metre(std::uint16_t per_inch) {
    return (std::uint32_t{per_inch} * 10000u + 127u) / 254u;
}

}  // namespace

Stream::~Stream() { release(*this); }

void release(Stream& stream) {
    spng_ctx_free(stream.context);
    stream.context = nullptr;
    stream.out = nullptr;
    stream.write_failure = 0;
}

Status start(Stream& stream, const StreamHeader& header, std::FILE* out) {
    release(stream);
    stream.out = out;
    stream.context = spng_ctx_new(SPNG_CTX_ENCODER);
    if (!stream.context) return ERR_NO_MEMORY;
    spng_ihdr ihdr = {};
    ihdr.width = header.width;
    ihdr.height = header.height;
    ihdr.bit_depth = header.bit_depth;
    ihdr.color_type = SPNG_COLOR_TYPE_GRAYSCALE;
    ihdr.interlace_method = SPNG_INTERLACE_NONE;
    spng_phys phys = {pixels_per_metre(header.x_density), pixels_per_metre(header.y_density), UNIT_METRE};
    const bool with_phys = header.x_density != 0 || header.y_density != 0;
    int result = spng_set_png_stream(stream.context, write_to_stream, &stream);
    if (!result) result = spng_set_ihdr(stream.context, &ihdr);
    if (!result && with_phys) result = spng_set_phys(stream.context, &phys);
    if (!result) result = spng_set_option(stream.context, SPNG_IMG_COMPRESSION_LEVEL, header.level);
    if (!result) result = spng_set_option(stream.context, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_NONE);
    if (!result) result = spng_encode_image(stream.context, nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE);
    return result ? fail_with(stream, result) : 0;
}

Status write_row(Stream& stream, const std::uint8_t* row, std::size_t bytes) {
    if (!stream.context) return ERR_WRITE_FAILED;
    // The last row gives SPNG_EOI: the image data are complete.
    int result = spng_encode_row(stream.context, row, bytes);
    return result != 0 && result != SPNG_EOI ? fail_with(stream, result) : 0;
}

Status finish(Stream& stream) {
    if (!stream.context) return ERR_WRITE_FAILED;
    int result = spng_encode_chunks(stream.context);
    if (result) return fail_with(stream, result);
    release(stream);
    return 0;
}

}  // namespace png
