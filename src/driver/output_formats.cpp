// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The table of output formats: the only place that names the writers.
#include "driver/image_info.h"

#include "writers/gem_img.h"
#include "writers/gif.h"
#include "writers/manuscript.h"
#include "writers/pcx.h"
#include "writers/png.h"
#include "writers/tiff.h"
#include "writers/wpg.h"

// In the order of the FORMAT_ rows. The Manuscript rows share one writer:
// what it writes depends on the option number alone.
const std::array<OutputFormat, OUTPUT_FORMAT_COUNT> output_formats = std::to_array<OutputFormat>({
    {"", nullptr, nullptr, nullptr},
    {"tif", tiff::write_header, tiff::write_image_data, tiff::write_trailer},
    {"wpg", wpg::write_header, wpg::write_image_data, wpg::write_trailer},
    {"scg", manuscript::write_header, manuscript::write_image_data, manuscript::write_trailer},
    {"bit", manuscript::write_header, manuscript::write_image_data, manuscript::write_trailer},
    {"rle", manuscript::write_header, manuscript::write_image_data, manuscript::write_trailer},
    {"img", gem_img::write_header, gem_img::write_image_data, gem_img::write_trailer},
    {"gif", gif::write_header, gif::write_image_data, gif::write_trailer},
    {"pcx", pcx::write_header, pcx::write_image_data, pcx::write_trailer},
    {"png", png::write_header, png::write_image_data, png::write_trailer},
});
