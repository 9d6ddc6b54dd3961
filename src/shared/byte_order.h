// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Numbers in files: 16- and 32-bit values stored into and read from byte
// buffers, least significant byte first (le) or most significant first (be),
// whatever the order of the machine.
#pragma once

#include <cstdint>
#include <initializer_list>

constexpr void put_le16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

constexpr void put_le32(std::uint8_t* at, std::uint32_t value) {
    put_le16(at, static_cast<std::uint16_t>(value));
    put_le16(at + 2, static_cast<std::uint16_t>(value >> 16));
}

constexpr void put_be16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value);
}

// Consecutive 16-bit fields of a header, in the order given.
constexpr void put_le16s(std::uint8_t* at, std::initializer_list<std::uint16_t> values) {
    for (std::uint16_t value : values) {
        put_le16(at, value);
        at += 2;
    }
}

constexpr void put_be16s(std::uint8_t* at, std::initializer_list<std::uint16_t> values) {
    for (std::uint16_t value : values) {
        put_be16(at, value);
        at += 2;
    }
}

constexpr std::uint16_t get_le16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

constexpr std::uint16_t get_be16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>((at[0] << 8) | at[1]);
}

constexpr std::uint32_t get_be32(const std::uint8_t* at) {
    return (std::uint32_t{get_be16(at)} << 16) | get_be16(at + 2);
}
