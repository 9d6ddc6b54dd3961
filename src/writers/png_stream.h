// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// A PNG file written row by row through libspng onto a stdio stream: the one
// place that drives the library, for the PNG writer and the thumbnailer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "pixshift/pixshift.h"

struct spng_ctx;

namespace png {

// zlib's defaults: a 32 KiB window and memory level 8.
inline constexpr int PLAIN_WINDOW_BITS = 15;
inline constexpr int PLAIN_MEMORY_LEVEL = 8;

// The deflate window (zlib's window bits) and memory level for a file whose
// image data, filter bytes included, come to `data_bytes`.
struct DeflateSizes {
    int window_bits;
    int memory_level;
};
[[nodiscard]] DeflateSizes deflate_sizes(std::uint64_t data_bytes);

// What a file's header says, besides the rows.
struct StreamHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t bit_depth = 1;          // grayscale, 1 or 8
    std::uint16_t x_density = 0;         // pixels per inch; 0 with y_density 0: no pHYs
    std::uint16_t y_density = 0;
    int level = 6;                       // zlib's compression level
};

// One file being written; owns the library's context until finish or failure.
struct Stream {
    spng_ctx* context = nullptr;
    std::FILE* out = nullptr;
    Status write_failure = 0;  // what the write callback met, 0 while none

    Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    ~Stream();
};

// Writes the signature and the chunks before the image data. Every row is
// filtered with filter type 0 (none); the deflate window and memory level
// are deflate_sizes' for the rows' data. 0, or the status of the failure
// (ERR_NO_MEMORY, the failed write's, else ERR_WRITE_FAILED), after which
// the stream is released.
[[nodiscard]] Status start(Stream& stream, const StreamHeader& header, std::FILE* out);
// One row as the file stores it.
[[nodiscard]] Status write_row(Stream& stream, const std::uint8_t* row, std::size_t bytes);
// The chunks after the image (IEND); releases the stream.
[[nodiscard]] Status finish(Stream& stream);
// Gives the file up.
void release(Stream& stream);

}  // namespace png
