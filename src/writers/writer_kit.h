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

#include "driver/image_info.h"
#include "platform/stream_bytes.h"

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

// White is a set bit in ART lines, a clear one in MAC and PUB lines.
inline void pad_with_white(std::uint8_t* line, std::uint16_t bytes, std::uint16_t width, bool is_art) {
    const std::uint8_t mask = pixel_mask(width, bytes);
    std::uint8_t& last = line[bytes - 1];
    last = is_art ? static_cast<std::uint8_t>(last | ~mask) : static_cast<std::uint8_t>(last & mask);
}

inline void invert_line(std::uint8_t* line, std::uint16_t bytes) {
    for (std::uint16_t i = 0; i < bytes; ++i) line[i] = static_cast<std::uint8_t>(~line[i]);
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

// Prepares a line for a format that stores black as a set bit: white
// padding, then inverted when called for.
inline void make_black_set(std::uint8_t* line, std::uint16_t bytes, const ImageInfo& info, int reverse) {
    pad_with_white(line, bytes, info.width, info.is_art != 0);
    if (inverts_for_black_set(info, reverse)) invert_line(line, bytes);
}

// Prepares a line for a format that stores white as a set bit: white
// padding, then inverted when called for.
inline void make_white_set(std::uint8_t* line, std::uint16_t bytes, const ImageInfo& info, int reverse) {
    pad_with_white(line, bytes, info.width, info.is_art != 0);
    if (inverts_for_white_set(info, reverse)) invert_line(line, bytes);
}
