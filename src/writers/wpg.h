// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The WPG writer: the three operations of its row of output_formats.
#pragma once

#include "pixshift/pixshift.h"

namespace wpg {

// Where the open bitmap record starts and where its coded lines begin, kept
// from the first line's call to the last line's. Owned by the caller; set
// by the writer's calls alone.
struct State {
    std::int32_t record_start = 0;
    std::int32_t data_start = 0;
};

[[nodiscard]] Status write_header(State& state, ImageInfo info, std::int16_t option, std::FILE* out);
[[nodiscard]] Status write_image_data(State& state, ImageInfo info, int reverse, const std::uint8_t* lines,
                                      RowPosition position, std::uint16_t line_count,
                                      std::int16_t option, std::FILE* out);
[[nodiscard]] Status write_trailer(State& state, ImageInfo info, std::int16_t option, std::FILE* out);

}  // namespace wpg
