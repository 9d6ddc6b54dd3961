// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The TIFF writer: the three operations of its row of output_formats.
#pragma once

#include "pixshift/pixshift.h"

namespace tiff {

// The option number of Motorola byte order, as the help screen gives it:
// any negative number gives it, 0 and the positive ones Intel's.
inline constexpr std::int16_t MOTOROLA_ORDER = -1;

[[nodiscard]] Status write_header(ImageInfo info, std::int16_t option, std::FILE* out);
[[nodiscard]] Status write_image_data(ImageInfo info, int reverse, const std::uint8_t* lines,
                                      RowPosition position, std::uint16_t line_count,
                                      std::int16_t option, std::FILE* out);
[[nodiscard]] Status write_trailer(ImageInfo info, std::int16_t option, std::FILE* out);

// Internals, visible for the unit tests.
// Turns `count` values of a TIFF field type from Intel into Motorola order in
// place: SHORT and LONG values are reversed, a RATIONAL as two LONGs; other
// types are left alone.
void swap_tiff_value(std::uint16_t type, std::uint32_t count, void* values);

}  // namespace tiff
