// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Test pictures: a plain bitmap type and the encoders that turn one into the
// input files the converter reads (ART in both kinds, MacPaint bare or with a
// MacBinary header, PUB), plus PBM in and out for the real decoders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// `count` bytes of `value`.
inline Bytes repeated(std::size_t count, std::uint8_t value) { return Bytes(count, value); }
// `a` followed by `b`.
inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One byte per pixel: 1 is black, 0 is white.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> black;

    Bitmap() = default;
    Bitmap(int w, int h) : width(w), height(h), black(static_cast<size_t>(w) * h, 0) {}
    std::uint8_t& at(int x, int y) { return black[static_cast<size_t>(y) * width + x]; }
    std::uint8_t at(int x, int y) const { return black[static_cast<size_t>(y) * width + x]; }
    bool operator==(const Bitmap&) const = default;
};

// Pictures a person recognises, and noise.
Bitmap make_test_picture(int width, int height);  // border, diagonal, filled box
Bitmap make_noise(int width, int height, std::uint32_t seed);
Bitmap make_solid(int width, int height, bool black);
Bitmap inverted(const Bitmap& b);

// PackBits coding of one row, as the readers decode it.
Bytes packbits(const Bytes& row);

// Rows packed 8 pixels a byte, MSB leftmost. `set_is_black` chooses polarity;
// bits beyond the width are filled with `pad_bit`.
Bytes pack_row(const Bitmap& b, int y, bool set_is_black, int pad_bit);

// ART, uncompressed (00 00 header): rows padded to an even byte count; a set
// bit is white. `junk_padding` fills the bits beyond the width and the pad
// byte with the opposite of white, to prove writers override them.
Bytes art_plain(const Bitmap& b, bool junk_padding = true);
// ART whose header gives the picture's edges, the left one not 0: the
// lines of art_plain (with its junk padding) under left, left + width, top,
// top + height.
Bytes art_left_edge(const Bitmap& b, std::uint16_t left, std::uint16_t top);
// ART, run-length coded (FF FF header) with densities; the width in the
// header is b.width (the converter rounds it up to a multiple of 8).
Bytes art_packed(const Bitmap& b, std::uint16_t x_density, std::uint16_t y_density);
// MacPaint (576 x 720; smaller bitmaps are placed top left on white).
Bytes macpaint(const Bitmap& b, bool with_macbinary);
// PUB page: AA AA, then filler up to 1571, then the picture's coded lines.
Bytes pub_page(const Bitmap& b);

// PBM (P4 written; P1 and P4 read). Returns false on a malformed file.
std::string to_pbm(const Bitmap& b);
bool parse_pbm(const std::string& data, Bitmap& out);
// Any PNM (P1..P6) to a bitmap: a pixel is black when its value is below half.
bool parse_pnm_as_bitmap(const std::string& data, Bitmap& out);

// Bytes written as hexadecimal pairs separated by blanks: "0F 06 01".
Bytes hex_bytes(const std::string& text);

// Crop or extend (white) to the given size.
Bitmap resized(const Bitmap& b, int width, int height);
