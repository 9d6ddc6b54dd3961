// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Thumbnails of ART, MAC and PUB pictures for the desktop's thumbnail
// services: the picture's kind told by its content (by its name's
// extension only where the content cannot tell), and a PNG at most `size`
// pixels on its longer side, streamed as the picture's lines arrive.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "pixshift/pixshift.h"

// Opens `path` and reads the header of the picture it holds, of the kind
// recognise_picture tells from its first bytes and its name. A file too
// short for the lines its header declares (declared_rows_fit) is TooShort,
// so the work of a thumbnail is bounded by the file's length; one that
// cannot be opened a ReadError with errno; a header that cannot be read
// Damaged. The picture's stream stays open on success.
[[nodiscard]] Outcome open_picture(const std::string& path, Picture& picture);

// The thumbnail's size in pixels: the picture's own when its longer side
// is at most `size`, otherwise the longer side `size` and the other in
// proportion, rounded to the nearest and at least 1.
struct ThumbnailSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
[[nodiscard]] ThumbnailSize thumbnail_size(std::uint32_t width, std::uint32_t height, std::uint32_t size);

// Writes the thumbnail of an opened picture to `out` and closes both.
// A picture within `size` is written as it is, as the PNG writer writes it
// (1 bit a pixel). A larger one becomes an 8-bit grayscale PNG in which
// thumbnail column i covers the picture's columns from i * W / w up to
// (i + 1) * W / w (rounded down; W the picture's width, w the thumbnail's),
// and rows the same way; each pixel is 255 times the share of white pixels
// in what it covers, rounded to the nearest. Ok, or the failure: a
// ReadError of the picture's lines, a WriteError of `out`, NoMemory.
[[nodiscard]] Outcome write_thumbnail(const Picture& picture, std::uint32_t size, std::FILE* out);
