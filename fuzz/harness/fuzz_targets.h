// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The bodies of the fuzz targets. Each takes one input, runs it, checks what
// must hold for every input, and returns the first broken invariant (empty
// when none broke). The libFuzzer entry points and the replay program turn a
// broken invariant into an abort; the tests replay stored inputs through the
// same bodies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The PackBits lines of a MAC picture (read_picture_row, unpack_row under
// it) over arbitrary bytes and row lengths, against a reference decoder
// over the same bytes.
//   bytes 0-1  row length (little-endian)
//   byte 2     number of rows to decode, 1 + value % 16 (fewer for long rows)
//   byte 3     bit 7 set: reads from offset 4 * (value & 0x7F) on fail with EIO
//   the rest   the coded stream
[[nodiscard]] std::string fuzz_unpack_row(const std::uint8_t* data, std::size_t size);

// A whole conversion in memory.
//   byte 0      the extension: value % 3 gives ART, MAC, PUB
//   byte 1      the output row, 1 + value % (OUTPUT_FORMAT_COUNT - 1): every
//               row of output_formats after row 0
//   bytes 2-3   the option number (little-endian, signed)
//   byte 4      bit 0 reverse video; bit 1 the output is full after F bytes;
//               bit 2 reads fail from offset F on
//   bytes 5-8   typed x and y densities (little-endian; 0 means not typed)
//   bytes 9-10  F (little-endian)
//   the rest    the input file
[[nodiscard]] std::string fuzz_conversion(const std::uint8_t* data, std::size_t size);

// Argument parsing and output naming, with no file system. The input is cut
// at 0 bytes into pieces: the pieces before the first piece that is the
// single byte 01 are the arguments, the pieces after it the names of the
// matches handed to derive_output one after another (PIC.ART when none).
[[nodiscard]] std::string fuzz_command_line(const std::uint8_t* data, std::size_t size);

// Ends the process with the message when `violation` is not empty.
void abort_on_violation(const char* target, const std::string& violation);
