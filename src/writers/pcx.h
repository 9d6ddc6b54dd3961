// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The PCX writer: the three operations of its row of output_formats.
#pragma once

#include "pixshift/pixshift.h"

namespace pcx {

[[nodiscard]] Status write_header(ImageInfo info, std::int16_t option, std::FILE* out);
[[nodiscard]] Status write_image_data(ImageInfo info, int reverse, const std::uint8_t* lines,
                                      RowPosition position, std::uint16_t line_count,
                                      std::int16_t option, std::FILE* out);
[[nodiscard]] Status write_trailer(ImageInfo info, std::int16_t option, std::FILE* out);

}  // namespace pcx
