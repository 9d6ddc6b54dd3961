// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// What the run-length coders use to pass over a line eight bytes at a time:
// a test for busy stretches, and the end of a run of equal bytes.
#pragma once

#include <bit>
#include <cstddef>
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

/* The end of the run of bytes equal to p[0] that starts at p: at most
   `longest` bytes (1 or more), never past `end`. The plain algorithm steps
   byte by byte while the next byte equals p[0]; this compares eight bytes at
   a time with p[0] repeated, and the first nonzero byte of their difference,
   the lowest in memory order, is where the run ends. pcx_test.cpp and
   wpg_test.cpp hold the PCX and WPG coders to known runs, and
   reference_coders_test.cpp both to plain coders that step byte by byte,
   across runs cut at their limits. */
[[gnu::always_inline]] inline const std::uint8_t* run_end(const std::uint8_t* p, const std::uint8_t* end,
                                                          std::size_t longest) {
    const std::uint8_t* const stop = static_cast<std::size_t>(end - p) > longest ? p + longest : end;
    const std::uint64_t repeated = 0x0101010101010101ull * *p;
    const std::uint8_t* q = p + 1;
    for (; stop - q >= 8; q += 8) {
        std::uint64_t x;
        std::memcpy(&x, q, 8);
        const std::uint64_t differ = x ^ repeated;
        if (differ != 0) {
            const int first_bit = std::endian::native == std::endian::little ? std::countr_zero(differ)
                                                                             : std::countl_zero(differ);
            return q + first_bit / 8;
        }
    }
    while (q < stop && *q == *p) ++q;
    return q;
}
