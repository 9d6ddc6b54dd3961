// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// One picture converted entirely in memory through the driver's own steps:
// read_picture_header with the reader the extension chose, then convert_file
// through the chosen writer. Faults can be planted
// in both streams. Every call to the writer is watched, and the invariants
// that must hold whatever the input are checked, up to decoding the finished
// file back into pixels; a broken one is named in the result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/conversion_run.h"
#include "driver/failure.h"
#include "pixshift/pixshift.h"
#include "support/memory_stream.h"

struct ConversionRequest {
    NamedKind named = NamedKind::Art;
    int format = DEFAULT_FORMAT;  // row of output_formats, from FORMAT_TIF to FORMAT_PNG
    std::int16_t option = 0;
    bool reverse = false;
    std::uint16_t typed_x = 0;  // 0: not typed
    std::uint16_t typed_y = 0;
    std::size_t read_fault_at = NO_FAULT;   // reads from this offset on fail with EIO
    std::size_t write_fault_at = NO_FAULT;  // the output is full after this many bytes
    std::size_t line_byte_limit = NO_FAULT;  // larger pictures are not converted
    bool keep_rows = false;  // keep every scan line and where its coding ended, and compare the
                             // pixels of a finished file with them
};

// How the run would end for this file: the message of the driver's report
// (CANT_READ_HEADER and the others of driver/failure.h), or one of these.
inline constexpr const char* CONVERTED = "converted";
inline constexpr const char* SKIPPED_WITHOUT_REPORT = "skipped without a report";  // a foreign ART signature
inline constexpr const char* TOO_LARGE = "too large to try";  // over line_byte_limit

struct ConversionResult {
    const char* outcome = CONVERTED;
    Status number = 0;          // the number the report would show
    PictureKind kind = ArtPlain;  // the kind the reader settled on
    ImageInfo info;
    unsigned lines_written = 0;             // write_image_data calls that succeeded
    std::vector<std::vector<std::uint8_t>> rows;  // with keep_rows: each line as read
    std::vector<long> row_ends;             // with keep_rows: input offset after each line
    std::vector<std::uint8_t> output;       // what reached the output
    bool read_fault_hit = false;
    bool write_fault_hit = false;
    std::string violation;  // the first broken invariant; empty when all held
};

[[nodiscard]] ConversionResult convert_in_memory(const std::uint8_t* file, std::size_t size,
                                                 const ConversionRequest& request);

// True when the result ended as `outcome` (compared by text).
[[nodiscard]] bool ended_as(const ConversionResult& result, const char* outcome);
