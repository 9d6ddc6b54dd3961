// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// ART clip-art pictures, and the run-length row decoder shared with the MAC
// and PUB reader.
//
// ArtPlain (00 00): width at offset 2, height at 6; rows from offset 8,
// uncompressed, each padded to an even byte count.
// ArtPacked (FF FF): x density at 2, y density at 4, width at 6, height at 8;
// PackBits-coded rows from offset 12.
// ArtLeftEdge (any other first word): left edge at 0, right edge at 2, top
// edge at 4, bottom edge at 6; right - left pixels wide, bottom - top lines
// high, rows laid out as ArtPlain's. First Publisher writes such pictures
// too (FLOWER.ART); a plain header is one whose left edge is 0.
// All words little-endian. In every kind a set bit is a white pixel.
#pragma once

#include <cstdint>
#include <cstdio>

#include "pixshift/pixshift.h"

struct ArtHeader {
    PictureKind kind = ArtPlain;
    std::uint16_t width = 0;         // ArtPacked: rounded up to whole bytes
    std::uint16_t height = 0;
    std::uint16_t x_density = 0;     // ArtPacked only; 0 otherwise
    std::uint16_t y_density = 0;
    std::uint16_t row_length = 0;    // bytes per line in the driver's buffer
};

// Recognises the kind from the first two bytes (already read by the driver)
// and reads the rest of the header. A foreign file is NotAPicture: an
// ArtLeftEdge header is taken only when the file's length is that of its
// lines (or one line more) after the 8 header bytes. A header cut short is
// Damaged.
[[nodiscard]] Outcome read_art_header(std::FILE* in, const std::uint8_t first[2], ArtHeader& header);

// Fills `row` with the next line of `row_length` bytes. False on a short
// ArtPlain or ArtLeftEdge line or a read error; errno as the read left it.
[[nodiscard]] bool read_art_row(std::FILE* in, PictureKind kind, std::uint8_t* row,
                                std::uint16_t row_length);

// Decodes one PackBits line of `length` bytes. Bytes past the end of the file
// read as 0xFF; runs crossing the line end are cut there and their excess is
// lost. False only when the stream reports a read error.
[[nodiscard]] bool unpack_row(std::FILE* in, std::uint8_t* row, std::uint16_t length);
