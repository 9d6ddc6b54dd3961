// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Feeding a writer as the conversion driver does: a picture turned into the
// scan lines of one input layout, the header / line / trailer calls, and a
// real temporary file, opened as the driver opens its outputs, to write to.
#pragma once

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "pixshift/pixshift.h"
#include "support/fixtures.h"
#include "support/support.h"

// The scan lines a reader delivers. Bits beyond the width, and the pad byte
// of an even-padded line, hold junk: black in the layout's own polarity, so
// that a writer must whiten them.
enum class Layout {
    ArtPlain,   // is_art 1, even_padded 1: a set bit white
    ArtPacked,  // is_art 1, even_padded 0: the width rounded up to a multiple of 8, filled white
    Mac,        // is_art 0, even_padded 0: a set bit black, at any width (MAC and PUB lines)
};

const char* layout_name(Layout layout);

// A picture descriptor: the size, the layout flags, the densities.
ImageInfo info_of(std::uint16_t width, std::uint16_t height, std::uint8_t is_art = 0, std::uint8_t even_padded = 0,
                  std::uint16_t x_density = 72, std::uint16_t y_density = 72);

// A writer's three operations, as the driver reaches them through its row.
struct Writer {
    const char* extension;
    WriteHeaderFn write_header;
    WriteImageDataFn write_image_data;
    WriteTrailerFn write_trailer;
};

// The row `format` (FORMAT_TIF ...) of output_formats.
Writer writer_of(int format);

struct FedPicture {
    ImageInfo info;
    std::vector<Bytes> lines;  // each exactly as long as the driver's scan-line buffer
    Bitmap shown;              // what the lines show, info.width x info.height, 1 = black
};

// The scan lines of `b` as a reader of `layout` delivers them.
FedPicture lay_out(const Bitmap& b, Layout layout, std::uint16_t x_density = 72, std::uint16_t y_density = 72);

// A picture given as its scan lines, at 72 x 72 pixels per inch; `shown` is empty.
FedPicture given_lines(std::uint16_t width, std::uint8_t is_art, std::uint8_t even_padded, std::vector<Bytes> lines);

// `count` lines from `first` back to back, as a call with a line count above
// 1 gets them.
Bytes joined_lines(const FedPicture& p, std::size_t first = 0,
                   std::size_t count = std::numeric_limits<std::size_t>::max());

// One call of write_image_data: its position and how many lines it passes.
struct Call {
    RowPosition position;
    std::uint16_t lines;
};

// The calls the driver makes: one a line, First, Middle..., Last.
std::vector<Call> one_call_per_line(std::size_t height);

// Header, `calls` over the picture's lines in order (none given: one a
// line), trailer, through `context`. Stops at and returns the first nonzero
// status. A writer that changes the lines it is given fails the test.
Status drive_writer(const Writer& w, WriterContext& context, const FedPicture& p, int reverse,
                    std::int16_t option, std::FILE* out, std::vector<Call> calls = {});
// The same through a context of its own, as the driver writes a picture.
Status drive_writer(const Writer& w, const FedPicture& p, int reverse, std::int16_t option, std::FILE* out,
                    std::vector<Call> calls = {});

// A new file in its own temporary directory, opened for writing as the
// driver opens an output (open_stream: its own 8192-byte buffer).
class OutputFile {
public:
    explicit OutputFile(const std::string& name = "out");
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::FILE* out() const { return stream_; }
    const std::string& path() const { return path_; }
    Bytes bytes();   // flushes, then every byte written so far
    Status close();  // 0, or the failed close as a write failure (errno, else 8102)

private:
    TempDir dir_;
    std::string path_;
    std::FILE* stream_ = nullptr;
};

// drive_writer into a new file at `path`, opened as the driver opens it; a
// failed close counts as a failed write.
Status write_picture_file(const Writer& w, const FedPicture& p, int reverse, std::int16_t option,
                          const std::string& path, std::vector<Call> calls = {});

// The file the writer makes of the picture; every status must be 0.
Bytes written_file(const Writer& w, const FedPicture& p, int reverse, std::int16_t option = 0,
                   std::vector<Call> calls = {});
