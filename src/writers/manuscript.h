// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The Manuscript writer: the three operations of its row of output_formats.
#pragma once

#include "pixshift/pixshift.h"

namespace manuscript {

// The option number of rows coded as runs: any number but 0 gives them, 0
// plain rows.
inline constexpr std::int16_t RUNS = 1;

[[nodiscard]] Status write_header(ImageInfo info, std::int16_t option, std::FILE* out);
[[nodiscard]] Status write_image_data(ImageInfo info, int reverse, const std::uint8_t* lines,
                                      RowPosition position, std::uint16_t line_count,
                                      std::int16_t option, std::FILE* out);
[[nodiscard]] Status write_trailer(ImageInfo info, std::int16_t option, std::FILE* out);

}  // namespace manuscript
