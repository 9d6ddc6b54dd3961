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
constexpr OutputFormat stateless(const char* extension, char letter) {
    return {extension, letter,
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
constexpr OutputFormat keeping(const char* extension, char letter) {
    return {extension, letter,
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

// In the order of the FORMAT_ rows, each with its extension and the letter
// of its /f switch (SCG has none: only its extension chooses it). The
// Manuscript rows share one writer: what it writes depends on the option
// number alone.
const std::array<OutputFormat, OUTPUT_FORMAT_COUNT> output_formats = std::to_array<OutputFormat>({
    {"", 0, nullptr, nullptr, nullptr},
    stateless<tiff::write_header, tiff::write_image_data, tiff::write_trailer>("tif", 'T'),
    keeping<&WriterContext::wpg, wpg::write_header, wpg::write_image_data, wpg::write_trailer>("wpg", 'W'),
    stateless<manuscript::write_header, manuscript::write_image_data, manuscript::write_trailer>("scg", 0),
    stateless<manuscript::write_header, manuscript::write_image_data, manuscript::write_trailer>("bit", 'B'),
    stateless<manuscript::write_header, manuscript::write_image_data, manuscript::write_trailer>("rle", 'R'),
    stateless<gem_img::write_header, gem_img::write_image_data, gem_img::write_trailer>("img", 'I'),
    keeping<&WriterContext::gif, gif::write_header, gif::write_image_data, gif::write_trailer>("gif", 'G'),
    stateless<pcx::write_header, pcx::write_image_data, pcx::write_trailer>("pcx", 'P'),
    keeping<&WriterContext::png, png::write_header, png::write_image_data, png::write_trailer>("png", 'N'),
});

namespace {

constexpr FormatOptions byte_orders{{0, tiff::MOTOROLA_ORDER}, 2};
constexpr FormatOptions runs{{0, manuscript::RUNS}, 2};
constexpr FormatOptions levels{{0, 0}, 1, png::LOWEST_LEVEL, png::HIGHEST_LEVEL, png::DEFAULT_LEVEL};

}  // namespace

const std::array<FormatOptions, OUTPUT_FORMAT_COUNT> format_options = std::to_array<FormatOptions>({
    {}, byte_orders, {}, runs, runs, runs, {}, {}, {}, levels,
});
