// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// A test the run-length coders use to pass over busy stretches of a line
// eight bytes at a time.
#pragma once

#include <cstdint>
#include <cstring>

// True when one of the bytes p[0..7] equals the byte after it (p[8] is read
// too). x ^ y has a zero byte exactly where a neighbour pair is equal, and
// (v - 0x01..01) & ~v & 0x80..80 is nonzero exactly when v has a zero byte.
[[gnu::always_inline]] inline bool has_equal_neighbours(const std::uint8_t* p) {
    std::uint64_t x, y;
    std::memcpy(&x, p, 8);
    std::memcpy(&y, p + 1, 8);
    const std::uint64_t v = x ^ y;
    return ((v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull) != 0;
}
