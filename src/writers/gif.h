// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The GIF writer: the three operations of its row of output_formats.
#pragma once

#include <cstddef>
#include <memory>

#include "pixshift/pixshift.h"
#include "writers/lzw.h"

namespace gif {

inline constexpr unsigned SUB_BLOCK_BYTES = 255;

// What the writer keeps of one picture from its first row to its last, and
// the rows of the current call with the position in the one being coded.
// Owned by the caller; the writer's own business, set by its calls alone.
struct State {
    lzw::Encoder encoder;
    std::FILE* out = nullptr;
    std::uint8_t sub_block[SUB_BLOCK_BYTES] = {};
    unsigned fill = 0;                        // bytes waiting in sub_block between calls, below 255
    Status sink_failure = 0;                  // first failed sub-block write, kept for the row
    unsigned width = 0;
    std::uint16_t line_bytes = 0;
    unsigned rows_left = 0;                   // rows of the picture not yet taken
    std::size_t line_stride = 0;
    std::unique_ptr<std::uint8_t[]> working_row;  // private copy of the row being coded
    // Set by each call:
    const std::uint8_t* next_row = nullptr;   // next line in the driver's buffer
    unsigned rows_of_call = 0;                // lines of this call not yet taken
    ImageInfo info;                           // with reverse, the polarity of each row taken
    int reverse = 0;
    const std::uint8_t* next_byte = nullptr;  // first byte of the working row not yet taken
    unsigned pixels_left = 0;                 // pixels of the row not yet taken
};

[[nodiscard]] Status write_header(State& state, ImageInfo info, std::int16_t option, std::FILE* out);
[[nodiscard]] Status write_image_data(State& state, ImageInfo info, int reverse, const std::uint8_t* lines,
                                      RowPosition position, std::uint16_t line_count,
                                      std::int16_t option, std::FILE* out);
[[nodiscard]] Status write_trailer(State& state, ImageInfo info, std::int16_t option, std::FILE* out);

}  // namespace gif
