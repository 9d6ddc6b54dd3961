// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The conversion run: every file that matches the input name is recognised,
// named, converted through the chosen writer one scan line at a time, and
// reported; the run ends with the count of completed conversions.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "driver/command_line.h"
#include "driver/failure.h"
#include "driver/image_info.h"

// Runs the conversions the settings ask for and returns the exit status.
[[nodiscard]] int run_conversions(const Settings& settings);

struct DerivedOutput {
    std::string output_name;  // as the file system gets it ("\" not yet mapped)
    int format = DEFAULT_FORMAT;
    bool named_after_match = false;  // its last component comes from the match's name, not typed
};

// The output name and format for one match. Until the first conversion
// (conversion_count 0) both come afresh from the typed output name and the
// forced format; afterwards the format stays and the name takes the previous
// output's directory, the match's name and the format's extension.
[[nodiscard]] DerivedOutput derive_output(const Settings& settings, const std::string& input_name,
                                          const std::string& match, const DerivedOutput& previous,
                                          long conversion_count);

// The densities: typed values first, an ArtPacked header's where a typed one
// is 0, then x from y or 72, and y from x.
void settle_densities(ImageInfo& info, std::uint16_t typed_x, std::uint16_t typed_y,
                      std::uint16_t header_x, std::uint16_t header_y);

// Where the scan lines come from: the reader of one input kind on its stream.
struct PictureSource {
    std::FILE* in = nullptr;
    InputKind kind = ArtPlain;
    std::uint16_t row_length = 0;
};

// Fills `row` with the next line. False on a read failure; errno as left.
[[nodiscard]] bool read_picture_row(const PictureSource& source, std::uint8_t* row);

// What the header of an input says: where its lines come from, and the
// picture with its size, flags and settled densities.
struct Picture {
    PictureSource source;
    ImageInfo info;
};

// The reader an input's extension chooses: ART, MAC, or PUB (a PUB name
// without the page's signature is read as MAC).
enum class NamedKind { Art, Mac, Pub };

// Reads the first two bytes and the header of an input whose name chose
// `named`, and describes the picture. A failure says whether the file is
// skipped (silently for an ART name with a foreign signature) or ends the run.
[[nodiscard]] Failure read_picture_header(std::FILE* in, NamedKind named, std::uint16_t typed_x,
                                          std::uint16_t typed_y, Picture& picture);

// Called once a picture's header is written, for its report.
using Announce = std::function<void(const ImageInfo& info)>;

// Drives one writer over a whole picture, through a writer context of its
// own: write_header, every line read into `row` and passed to
// write_image_data, then write_trailer. `announce`, when
// given, is called once the header is written. Stops at the first failure.
[[nodiscard]] Failure convert_picture(const ImageInfo& info, const PictureSource& source,
                                      const OutputFormat& format, bool reverse_video,
                                      std::int16_t option_number, std::FILE* out, std::uint8_t* row,
                                      const Announce& announce);

// The step of one file, shared by the run and the fuzz harness: from a
// recognised picture (header read, skips and guards passed) and its opened
// output to the closed output. It takes the scan-line buffer of the row
// length, converts, then flushes and closes the output with close_stream,
// checking both: a tail lost there is a failed trailer. The output is closed
// after a failure too, keeping what was written.
[[nodiscard]] Failure convert_file(const Picture& picture, const OutputFormat& format, bool reverse_video,
                                   std::int16_t option_number, std::FILE* out, const Announce& announce);
