// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// UTF-8 in names and keys: how many bytes one character takes, and which
// character it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The length of the UTF-8 sequence a lead byte begins, 2 to 4; 1 for a byte
// that begins none (ASCII, a continuation byte, or one no UTF-8 uses).
[[nodiscard]] constexpr std::size_t sequence_length(unsigned lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

// The length of the valid UTF-8 sequence that starts at `at`, well-formed as
// Unicode defines it (no overlong form, no surrogate, nothing above
// U+10FFFF); 1 for a byte that begins none, so that a name in a single-byte
// code page, or broken UTF-8, counts one character a byte.
[[nodiscard]] inline std::size_t character_length(const std::string& text, std::size_t at) {
    auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const unsigned lead = byte(at);
    const std::size_t length = sequence_length(lead);
    if (length == 1) return 1;
    // The byte after the lead has a narrower range where the lead alone
    // would allow an overlong form, a surrogate or a value past U+10FFFF.
    const unsigned low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (byte(at + 1) < low || byte(at + 1) > high) return 1;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 1;
    return length;
}

// The code point of the valid sequence of `length` bytes (character_length)
// that starts at `at`.
[[nodiscard]] inline std::uint32_t code_point(const std::string& text, std::size_t at, std::size_t length) {
    auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(text[at + i])); };
    if (length == 1) return byte(0);
    // The lead keeps 7 - length bits, each continuation byte 6.
    std::uint32_t value = byte(0) & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) value = value << 6 | (byte(i) & 0x3Fu);
    return value;
}
