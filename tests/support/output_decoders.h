// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Decoders of every output format, written from the formats' definitions:
// they read a finished file back into its lines, for the tests and the fuzz
// harness alike. One LZW decoder (with a record of every code it read) and
// one Manuscript reader (both forms) serve both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "pixshift/pixshift.h"

using DecodedLine = std::vector<std::uint8_t>;

// ---------------------------------------------------------------------------
// GIF LZW

struct LzwCode {
    unsigned code = 0;
    unsigned width = 0;       // bits it was read with
    unsigned table_size = 0;  // entries in the decoder's table before the code
    bool operator==(const LzwCode&) const = default;
};

struct LzwDecoded {
    bool ok = false;
    std::string error;  // why decoding failed
    std::vector<std::uint8_t> pixels;
    std::vector<LzwCode> codes;  // every code read, when asked for
    std::size_t bytes_used = 0;  // bytes up to and including the end code
};

// Decodes a whole code stream (no sub-block framing) of minimum code size
// `min_code_size` up to its end code. `keep_codes` records every code;
// more than `pixel_limit` pixels is an error.
LzwDecoded decode_lzw(const std::vector<std::uint8_t>& stream, unsigned min_code_size, bool keep_codes = true,
                      std::size_t pixel_limit = std::numeric_limits<std::size_t>::max());

// The code stream of a GIF file's first image: the sub-blocks after the
// minimum code size, joined. `ok` false when the file does not have one
// image right after the screen descriptor and any global colour table.
struct GifImageData {
    bool ok = false;
    std::string error;
    unsigned min_code_size = 0;
    std::vector<std::uint8_t> stream;
    std::vector<unsigned> sub_block_sizes;
    std::size_t end = 0;  // offset just after the block terminator
};
GifImageData gif_image_data(const std::vector<std::uint8_t>& file);

// ---------------------------------------------------------------------------
// Lotus Manuscript bitmaps

struct ManuscriptImage {
    char form = 0;  // 'B' (bytes as they are) or 'R' (runs)
    std::uint16_t x_density = 0;
    std::uint16_t y_density = 0;
    std::uint16_t height = 0;
    std::uint16_t bytes_per_line = 0;
    std::vector<DecodedLine> lines;  // bytes_per_line each, padding included; a set bit is black
};

// Parses a whole file. False, with a reason, when the header is short or
// unknown, a run crosses a line end, the data ends early or bytes follow
// the last line.
bool read_manuscript(const std::vector<std::uint8_t>& file, ManuscriptImage& image, std::string* why = nullptr);

// ---------------------------------------------------------------------------
// Any output file

struct DecodedOutput {
    std::vector<DecodedLine> lines;  // eight pixels a byte, leftmost in bit 7, padding bits included
    bool set_is_black = true;        // what a set bit means in them
    std::string error;               // the file could not be read as its format
};

// The lines of `out`, the file that the row of output_formats with
// `extension` wrote for `info` with `option`. No lines and no error for a
// format this does not know or a picture without lines.
DecodedOutput decode_output(const char* extension, std::int16_t option, const ImageInfo& info,
                            const std::vector<std::uint8_t>& out);

// Empty when `out`, the file of the row with `extension`, shows exactly the
// pixels of `rows` (as the reader delivered them, polarity by is_art,
// swapped under reverse video); otherwise what differs.
[[nodiscard]] std::string pixel_mismatch(const char* extension, std::int16_t option, const ImageInfo& info,
                                         bool reverse, const std::vector<std::vector<std::uint8_t>>& rows,
                                         const std::vector<std::uint8_t>& out);
