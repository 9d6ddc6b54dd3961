// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The contract between the conversion driver, the input readers and the
// output writers: the picture descriptor, the row codes, the input kinds, the
// program's own error numbers and the table of output formats.
#pragma once

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>

// The picture descriptor, filled by the driver for each input file and handed
// by value to every writer operation.
struct ImageInfo {
    std::uint16_t width = 0;        // pixels
    std::uint16_t height = 0;       // scan lines
    std::uint16_t x_density = 0;    // pixels per inch
    std::uint16_t y_density = 0;    // lines per inch
    std::uint8_t is_art = 0;        // 1: a set bit is white; 0: a set bit is black
    std::uint8_t even_padded = 0;   // 1: lines are stored padded to an even byte count
};

// The bytes that hold a line of `width` pixels, ceil(width / 8), worked out
// in the arithmetic of `Word`. In 16 bits, as the formats keep it in their
// headers, the sum wraps: widths 0 and above 65528 give 0. In 32 bits the
// widths above 65528 give 8192.
template <typename Word = std::uint16_t>
constexpr Word line_bytes(std::uint16_t width) {
    return static_cast<Word>(static_cast<Word>(width + 7u) >> 3);
}

// Passed with each scan line; a picture one line high passes its only line as First.
enum RowPosition : int { First = 1, Middle = 2, Last = 3 };

enum InputKind : int { ArtPlain = 1, Mac = 2, ArtPacked = 3, Pub = 4, ArtLeftEdge = 5 };

// A status: 0 for success, otherwise errno or one of the program's numbers.
using Status = std::uint16_t;

inline constexpr Status ERR_UNKNOWN_SWITCH = 8100;
inline constexpr Status ERR_NO_MEMORY = 8101;
inline constexpr Status ERR_WRITE_FAILED = 8102;
inline constexpr Status ERR_READ_FAILED = 8103;
inline constexpr Status ERR_SAME_FILE = 8104;
inline constexpr Status ERR_REPLACES_PICTURE = 8105;
inline constexpr Status ERR_UNUSABLE_NAME = 8106;
inline constexpr Status ERR_NO_LINES = 8107;  // a format that cannot hold a picture without lines
inline constexpr Status ERR_REPLACES_OUTPUT = 8108;  // an output this run wrote, reached by another name

// What a picture's writer keeps from write_header to write_trailer
// (writers/writer_context.h); the caller owns it.
struct WriterContext;

// The three operations every writer provides, each given the context of the
// picture it writes.
using WriteHeaderFn = Status (*)(WriterContext& context, ImageInfo info, std::int16_t option, std::FILE* out);
using WriteImageDataFn = Status (*)(WriterContext& context, ImageInfo info, int reverse, const std::uint8_t* lines,
                                    RowPosition position, std::uint16_t line_count,
                                    std::int16_t option, std::FILE* out);
using WriteTrailerFn = Status (*)(WriterContext& context, ImageInfo info, std::int16_t option, std::FILE* out);

struct OutputFormat {
    const char* extension;  // three lower-case letters; "" for row 0
    WriteHeaderFn write_header;
    WriteImageDataFn write_image_data;
    WriteTrailerFn write_trailer;
};

// The rows of output_formats; row 0 stands for "no format forced".
inline constexpr int FORMAT_NONE = 0;
inline constexpr int FORMAT_TIF = 1;
inline constexpr int FORMAT_WPG = 2;
inline constexpr int FORMAT_SCG = 3;
inline constexpr int FORMAT_BIT = 4;
inline constexpr int FORMAT_RLE = 5;
inline constexpr int FORMAT_IMG = 6;
inline constexpr int FORMAT_GIF = 7;
inline constexpr int FORMAT_PCX = 8;
inline constexpr int FORMAT_PNG = 9;
inline constexpr int OUTPUT_FORMAT_COUNT = 10;
inline constexpr int DEFAULT_FORMAT = FORMAT_WPG;

// Defined with std::to_array, so a row left out or added is a build error.
extern const std::array<OutputFormat, OUTPUT_FORMAT_COUNT> output_formats;

// The status a failed write leaves: errno when the system set one, else 8102.
[[nodiscard]] inline Status write_failure_status() {
    return errno != 0 ? static_cast<Status>(errno) : ERR_WRITE_FAILED;
}

// The status a failed read leaves: errno when the system set one, else 8103.
[[nodiscard]] inline Status read_failure_status() {
    return errno != 0 ? static_cast<Status>(errno) : ERR_READ_FAILED;
}
