// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// MAC and PUB pictures: 576 x 720 pixels, 72 bytes a line, PackBits-coded
// line by line; a set bit is a black pixel.
//
// The coded lines start at 640 in a MAC file with a MacBinary header, at 512
// in a bare MacPaint file, and at 1571 in a PUB file that begins AA AA.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "pixshift/pixshift.h"

inline constexpr std::uint16_t MAC_WIDTH = 576;
inline constexpr std::uint16_t MAC_HEIGHT = 720;
inline constexpr std::uint16_t MAC_ROW_LENGTH = 72;

inline constexpr std::size_t MACBINARY_HEADER_SIZE = 128;

// Whether the first 128 bytes of a file `file_length` bytes long are the
// MacBinary header of a MacPaint picture (type PNTG at 65).
[[nodiscard]] bool is_macbinary(const std::uint8_t* header, std::int32_t file_length);

// Positions the stream at the first coded line of a MAC file and tells
// whether it is MacBare or MacBinary. A file without its first 128 bytes is
// a ReadError (Header); a failed seek a SeekError.
[[nodiscard]] Outcome read_mac_header(std::FILE* in, PictureKind& kind);

// Positions the stream at the first coded line of a PUB file.
[[nodiscard]] Outcome read_pub_header(std::FILE* in);
