// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The PNG writer: the three operations of its row of output_formats.
#pragma once

#include <memory>

#include "pixshift/pixshift.h"
#include "writers/png_stream.h"

namespace png {

// The option numbers that are zlib's compression levels; every other number
// gives DEFAULT_LEVEL.
inline constexpr std::int16_t LOWEST_LEVEL = 1;
inline constexpr std::int16_t HIGHEST_LEVEL = 9;
inline constexpr std::int16_t DEFAULT_LEVEL = 6;

// What the writer keeps of one picture from write_header to write_trailer:
// the library's context and the line as the file stores it. Owned by the
// caller; set by the writer's calls alone.
struct State {
    Stream stream;
    std::unique_ptr<std::uint8_t[]> row;
    std::uint16_t bytes = 0;
};

[[nodiscard]] Status write_header(State& state, ImageInfo info, std::int16_t option, std::FILE* out);
[[nodiscard]] Status write_image_data(State& state, ImageInfo info, int reverse, const std::uint8_t* lines,
                                      RowPosition position, std::uint16_t line_count,
                                      std::int16_t option, std::FILE* out);
[[nodiscard]] Status write_trailer(State& state, ImageInfo info, std::int16_t option, std::FILE* out);

}  // namespace png
