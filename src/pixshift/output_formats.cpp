// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The table of output formats: the only place that names the writers.
#include "pixshift/pixshift.h"

#include "writers/gem_img.h"
#include "writers/gif.h"
#include "writers/manuscript.h"
#include "writers/pcx.h"
#include "writers/png.h"
#include "writers/tiff.h"
#include "writers/writer_context.h"
#include "writers/wpg.h"

namespace {

// The row of a writer that keeps nothing between its calls: the context
// passes it by.
template <auto header, auto image_data, auto trailer>
constexpr OutputFormat stateless(const char* extension) {
    return {extension,
            [](WriterContext&, ImageInfo info, std::int16_t option, std::FILE* out) {
                return header(info, option, out);
            },
            [](WriterContext&, ImageInfo info, int reverse, const std::uint8_t* lines, RowPosition position,
               std::uint16_t line_count, std::int16_t option, std::FILE* out) {
                return image_data(info, reverse, lines, position, line_count, option, out);
            },
            [](WriterContext&, ImageInfo info, std::int16_t option, std::FILE* out) {
                return trailer(info, option, out);
            }};
}

// The row of a writer that keeps its state in the context's member `part`.
template <auto part, auto header, auto image_data, auto trailer>
constexpr OutputFormat keeping(const char* extension) {
    return {extension,
            [](WriterContext& context, ImageInfo info, std::int16_t option, std::FILE* out) {
                return header(context.*part, info, option, out);
            },
            [](WriterContext& context, ImageInfo info, int reverse, const std::uint8_t* lines, RowPosition position,
               std::uint16_t line_count, std::int16_t option, std::FILE* out) {
                return image_data(context.*part, info, reverse, lines, position, line_count, option, out);
            },
            [](WriterContext& context, ImageInfo info, std::int16_t option, std::FILE* out) {
                return trailer(context.*part, info, option, out);
            }};
}

}  // namespace

// In the order of the FORMAT_ rows. The Manuscript rows share one writer:
// what it writes depends on the option number alone.
const std::array<OutputFormat, OUTPUT_FORMAT_COUNT> output_formats = std::to_array<OutputFormat>({
    {"", nullptr, nullptr, nullptr},
    stateless<tiff::write_header, tiff::write_image_data, tiff::write_trailer>("tif"),
    keeping<&WriterContext::wpg, wpg::write_header, wpg::write_image_data, wpg::write_trailer>("wpg"),
    stateless<manuscript::write_header, manuscript::write_image_data, manuscript::write_trailer>("scg"),
    stateless<manuscript::write_header, manuscript::write_image_data, manuscript::write_trailer>("bit"),
    stateless<manuscript::write_header, manuscript::write_image_data, manuscript::write_trailer>("rle"),
    stateless<gem_img::write_header, gem_img::write_image_data, gem_img::write_trailer>("img"),
    keeping<&WriterContext::gif, gif::write_header, gif::write_image_data, gif::write_trailer>("gif"),
    stateless<pcx::write_header, pcx::write_image_data, pcx::write_trailer>("pcx"),
    keeping<&WriterContext::png, png::write_header, png::write_image_data, png::write_trailer>("png"),
});

namespace {

constexpr FormatOptions byte_orders{{0, tiff::MOTOROLA_ORDER}, 2};
constexpr FormatOptions runs{{0, manuscript::RUNS}, 2};
constexpr FormatOptions levels{{0, 0}, 1, png::LOWEST_LEVEL, png::HIGHEST_LEVEL, png::DEFAULT_LEVEL};

}  // namespace

const std::array<FormatOptions, OUTPUT_FORMAT_COUNT> format_options = std::to_array<FormatOptions>({
    {}, byte_orders, {}, runs, runs, runs, {}, {}, {}, levels,
});
