// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// What every writer needs besides its own format: the bytes of a line, the
// spacing of lines in the driver's buffer, checked writes, and the polarity
// of the pixels.
//
// Polarity: the bits of a line's last byte beyond the width hold whatever the
// input held; every writer gives them the input's white before it sets the
// polarity its format wants.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "pixshift/pixshift.h"
#include "platform/stream_bytes.h"

// The longest line: (65528 + 7) >> 3 bytes, the most a 16-bit width gives.
// A writer's line buffer of this size lives on the stack, so that a line
// costs no allocation.
constexpr std::size_t MAX_LINE_BYTES = 8191;

// Distance between consecutive lines in the driver's buffer: an even-padded
// line of an odd byte count is followed by a pad byte.
constexpr std::size_t line_stride(const ImageInfo& info, std::size_t bytes) {
    return bytes + ((info.even_padded && (bytes & 1)) ? 1 : 0);
}

// 0, or the status of the failed write (errno, else 8102).
[[nodiscard]] inline Status write_block(const void* data, std::size_t size, std::FILE* out) {
    errno = 0;
    return write_block_unlocked(data, size, out) == size ? 0 : write_failure_status();
}

[[nodiscard]] inline Status write_byte(std::uint8_t byte, std::FILE* out) {
    errno = 0;
    return put_byte_unlocked(byte, out) != EOF ? 0 : write_failure_status();
}

// The bits of the last of `bytes` bytes that hold pixels of a line `width`
// pixels wide (bytes = ceil(width / 8), so 0 to 7 bits are padding).
constexpr std::uint8_t pixel_mask(std::uint16_t width, std::uint16_t bytes) {
    return static_cast<std::uint8_t>(0xFFu << (8u * bytes - width));
}

// Whether a line is inverted for a format that stores black as a set bit:
// when exactly one of ART input and reverse video applies.
constexpr bool inverts_for_black_set(const ImageInfo& info, int reverse) {
    return (info.is_art != 0) != (reverse != 0);
}

// Whether a line is inverted for a format that stores white as a set bit:
// when ART input and reverse video agree.
constexpr bool inverts_for_white_set(const ImageInfo& info, int reverse) {
    return (info.is_art != 0) == (reverse != 0);
}

/* Copies a line of `bytes` bytes (at least 1) from `from` to `to`, which may
   be the same buffer, giving the padding bits the input's white (a set bit
   in ART lines, a clear one in MAC and PUB lines) and then inverting every
   bit when `inverted`. One pass, as every writer does this once a line. */
inline void copy_line(std::uint8_t* to, const std::uint8_t* from, std::uint16_t bytes, const ImageInfo& info,
                      bool inverted) {
    const std::uint8_t flip = inverted ? 0xFF : 0x00;
    const std::uint16_t last = static_cast<std::uint16_t>(bytes - 1);
    for (std::uint16_t i = 0; i < last; ++i) to[i] = static_cast<std::uint8_t>(from[i] ^ flip);
    const std::uint8_t mask = pixel_mask(info.width, bytes);
    const std::uint8_t padded = info.is_art ? static_cast<std::uint8_t>(from[last] | ~mask)
                                            : static_cast<std::uint8_t>(from[last] & mask);
    to[last] = static_cast<std::uint8_t>(padded ^ flip);
}

// A line copied for a format that stores black as a set bit.
inline void copy_black_set(std::uint8_t* to, const std::uint8_t* from, std::uint16_t bytes, const ImageInfo& info,
                           int reverse) {
    copy_line(to, from, bytes, info, inverts_for_black_set(info, reverse));
}

// A line copied for a format that stores white as a set bit.
inline void copy_white_set(std::uint8_t* to, const std::uint8_t* from, std::uint16_t bytes, const ImageInfo& info,
                           int reverse) {
    copy_line(to, from, bytes, info, inverts_for_white_set(info, reverse));
}
