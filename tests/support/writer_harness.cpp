// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

#include "support/writer_harness.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/platform.h"
#include "writers/writer_context.h"

// Stands in for the conversion driver in tests of the writers. A bitmap is laid out as packed scan
// lines, which drive_writer passes through the header, line and trailer calls to a stream owned by
// an OutputFile or opened by write_picture_file. Status 0 means success throughout, and the first
// nonzero one ends the drive. A stream is closed before its result is judged, because buffered
// bytes may fail to reach the file only then.
const char* layout_name(Layout layout) {
    switch (layout) {
        case Layout::ArtPlain: return "ArtPlain";
        case Layout::ArtPacked: return "ArtPacked";
        case Layout::Mac: return "Mac";
    }
    return "?";
}

Writer writer_of(int format) {
    // `format` is used as an index unchecked, so it must be the number of an existing row.
    const OutputFormat& row = output_formats[format];
    return {row.extension, row.write_header, row.write_image_data, row.write_trailer};
}

FedPicture lay_out(const Bitmap& b, Layout layout, std::uint16_t x_density, std::uint16_t y_density) {
    FedPicture p;
    // Rounds up to whole bytes: width 13 gives 20 / 8 * 8 = 16, and 16 stays 16. The widened
    // bitmap is kept as `shown`, so a comparison with it covers the added columns too.
    p.shown = layout == Layout::ArtPacked ? resized(b, (b.width + 7) / 8 * 8, b.height) : b;
    // Both sizes narrow to 16 bits, so the bitmap must be at most 65535 pixels each way.
    p.info.width = static_cast<std::uint16_t>(p.shown.width);
    p.info.height = static_cast<std::uint16_t>(p.shown.height);
    p.info.x_density = x_density;
    p.info.y_density = y_density;
    p.info.is_art = layout == Layout::Mac ? 0 : 1;
    p.info.even_padded = layout == Layout::ArtPlain ? 1 : 0;
    for (int y = 0; y < p.shown.height; ++y) {
        // Black junk in the layout's polarity: a clear bit in ART lines, a set one in MAC lines.
        Bytes row = p.info.is_art ? pack_row(p.shown, y, false, 0) : pack_row(p.shown, y, true, 1);
        if (p.info.even_padded && row.size() % 2) row.push_back(static_cast<std::uint8_t>(0xA5 ^ y));
        p.lines.push_back(row);
    }
    return p;
}

FedPicture given_lines(std::uint16_t width, std::uint8_t is_art, std::uint8_t even_padded, std::vector<Bytes> lines) {
    FedPicture p;
    p.info.width = width;
    // The height follows from the number of lines. Their lengths are not checked against the width
    // and flags, so the caller must make them fit.
    p.info.height = static_cast<std::uint16_t>(lines.size());
    p.info.x_density = 72;
    p.info.y_density = 72;
    p.info.is_art = is_art;
    p.info.even_padded = even_padded;
    p.lines = std::move(lines);
    return p;
}

Bytes joined_lines(const FedPicture& p, std::size_t first, std::size_t count) {
    Bytes all;
    // Written as a difference because first + count would overflow with the default count. Asking
    // past the last line gives fewer lines.
    for (std::size_t y = first; y < p.lines.size() && y - first < count; ++y)
        all.insert(all.end(), p.lines[y].begin(), p.lines[y].end());
    return all;
}

std::vector<Call> one_call_per_line(std::size_t height) {
    std::vector<Call> calls;
    // First is tested before Last, so a picture of one line gets a single First call and no Last.
    for (std::size_t y = 0; y < height; ++y)
        calls.push_back({y == 0 ? First : (y + 1 == height ? Last : Middle), 1});
    return calls;
}

Status drive_writer(const Writer& w, WriterContext& context, const FedPicture& p, int reverse,
                    std::int16_t option, std::FILE* out, std::vector<Call> calls) {
    // A picture without lines leaves this empty, and the trailer then directly follows the header.
    if (calls.empty()) calls = one_call_per_line(p.lines.size());
    if (Status s = w.write_header(context, p.info, option, out)) return s;
    std::size_t next = 0;
    for (const Call& call : calls) {
        // A copy of exactly the driver's length, so that a read beyond it is caught by the sanitizers.
        const Bytes given = joined_lines(p, next, call.lines);
        // The writer works on this second copy, so that `given` remains to compare with.
        Bytes buffer = given;
        if (Status s =
                w.write_image_data(context, p.info, reverse, buffer.data(), call.position, call.lines, option, out))
            return s;
        // Records the failure without returning, so the remaining calls and the trailer still run.
        if (buffer != given) ADD_FAILURE() << "the writer changed the caller's lines from " << next;
        // The line counts of the calls should add up to the picture's lines; lines left over are
        // never passed.
        next += call.lines;
    }
    return w.write_trailer(context, p.info, option, out);
}

Status drive_writer(const Writer& w, const FedPicture& p, int reverse, std::int16_t option, std::FILE* out,
                    std::vector<Call> calls) {
    // A fresh context for each picture, so nothing is carried over from an earlier one.
    WriterContext context;
    return drive_writer(w, context, p, reverse, option, out, std::move(calls));
}

// `dir_` must be declared before `path_`, since members are initialized in the order of
// declaration and the path is built from it.
OutputFile::OutputFile(const std::string& name) : path_(dir_ / name) {
    stream_ = open_stream(path_, "wb");
    if (!stream_) ADD_FAILURE() << "cannot open " << path_;
}

OutputFile::~OutputFile() {
    // Runs before the members are destroyed, so the stream is closed by the time `dir_` removes
    // the directory.
    if (stream_) close_stream(stream_);
}

Bytes OutputFile::bytes() {
    // Bytes still in the stream's buffer would be missing from the file. After close() there is no
    // stream and the file is read as it is.
    if (stream_) std::fflush(stream_);
    return read_file(path_);
}

Status OutputFile::close() {
    // A second close, or one after a failed open, reports a write failure.
    if (!stream_) return ERR_WRITE_FAILED;
    // Cleared so that an errno left from earlier is not taken for the reason of this close.
    errno = 0;
    const int result = close_stream(stream_);
    // Reset whatever the result, so that the destructor does not close the stream again.
    stream_ = nullptr;
    return result == 0 ? 0 : write_failure_status();
}

Status write_picture_file(const Writer& w, const FedPicture& p, int reverse, std::int16_t option,
                          const std::string& path, std::vector<Call> calls) {
    std::FILE* out = open_stream(path, "wb");
    if (!out) return errno ? static_cast<Status>(errno) : ERR_WRITE_FAILED;
    Status s = drive_writer(w, p, reverse, option, out, std::move(calls));
    errno = 0;
    // The stream is closed even after a failed drive, but the earlier status is kept over that of
    // the close.
    if (close_stream(out) != 0 && s == 0) s = write_failure_status();
    return s;
}

Bytes written_file(const Writer& w, const FedPicture& p, int reverse, std::int16_t option, std::vector<Call> calls) {
    OutputFile file;
    // EXPECT rather than ASSERT, which can only be used in a function returning void; the bytes
    // are returned even after a failure.
    EXPECT_EQ(drive_writer(w, p, reverse, option, file.out(), std::move(calls)), 0)
        << w.extension << " " << p.info.width << "x" << p.info.height;
    EXPECT_EQ(file.close(), 0);
    return file.bytes();
}

ImageInfo info_of(std::uint16_t width, std::uint16_t height, std::uint8_t is_art, std::uint8_t even_padded,
                  std::uint16_t x_density, std::uint16_t y_density) {
    return {.width = width,
            .height = height,
            .x_density = x_density,
            .y_density = y_density,
            .is_art = is_art,
            .even_padded = even_padded};
}
