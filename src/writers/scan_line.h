// Scan-line preparation shared by the writers. The bits of a line's last byte
// beyond the width hold whatever the input held; every writer gives them the
// input's white before it sets the polarity its format wants.
#pragma once

#include <cstdint>

#include "driver/image_info.h"

// The bits of the last of `bytes` bytes that hold pixels of a line `width`
// pixels wide (bytes = (width + 7) / 8, so 0 to 7 bits are padding).
inline std::uint8_t pixel_mask(std::uint16_t width, std::uint16_t bytes) {
    return static_cast<std::uint8_t>(0xFFu << (8u * bytes - width));
}

// Gives the padding bits of the line's last byte the input's white: a set bit
// in ART lines, a clear one in MAC and PUB lines.
inline void pad_with_white(std::uint8_t* line, std::uint16_t bytes, std::uint16_t width, bool is_art) {
    const std::uint8_t mask = pixel_mask(width, bytes);
    std::uint8_t& last = line[bytes - 1];
    last = is_art ? static_cast<std::uint8_t>(last | ~mask) : static_cast<std::uint8_t>(last & mask);
}

inline void invert_line(std::uint8_t* line, std::uint16_t bytes) {
    for (std::uint16_t i = 0; i < bytes; ++i) line[i] = static_cast<std::uint8_t>(~line[i]);
}

// Prepares a line for a format that stores black as a set bit: white padding,
// then inverted when exactly one of ART input and reverse video applies.
inline void make_black_set(std::uint8_t* line, std::uint16_t bytes, const ImageInfo& info, int reverse) {
    pad_with_white(line, bytes, info.width, info.is_art != 0);
    if ((info.is_art != 0) != (reverse != 0)) invert_line(line, bytes);
}

// Prepares a line for a format that stores white as a set bit: white padding,
// then inverted when ART input and reverse video agree.
inline void make_white_set(std::uint8_t* line, std::uint16_t bytes, const ImageInfo& info, int reverse) {
    pad_with_white(line, bytes, info.width, info.is_art != 0);
    if ((info.is_art != 0) == (reverse != 0)) invert_line(line, bytes);
}
