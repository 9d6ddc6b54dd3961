// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Previews: a picture opened by its content, and the box filter that
// averages its lines into preview rows as they arrive: the memory is a few
// rows of the preview and one line of the picture, whatever its size.
#include "pixshift/pixshift.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/platform.h"
#include "writers/png_stream.h"

namespace {

constexpr int PREVIEW_LEVEL = 6;

// The white pixels among the columns [from, to) of a line whose set bits
// are white, leftmost pixel in the most significant bit.
std::uint32_t white_in(const std::uint8_t* line, std::uint32_t from, std::uint32_t to) {
    std::uint32_t count = 0;
    while (from < to) {
        const std::uint32_t byte = from / 8, first = from % 8;
        const std::uint32_t last = to - byte * 8 < 8 ? to - byte * 8 : 8;  // bits [first, last) of the byte
        const unsigned mask = (0xFFu >> first) & (0xFFu << (8 - last)) & 0xFFu;
        count += static_cast<std::uint32_t>(std::popcount(line[byte] & mask));
        from = byte * 8 + last;
    }
    return count;
}

// Where the `count` parts of `length` begin: part i from i * length / count,
// the last ending at `length`.
std::vector<std::uint32_t> part_starts(std::uint32_t length, std::uint32_t count) {
    std::vector<std::uint32_t> starts(count + 1);
    for (std::uint32_t i = 0; i <= count; ++i)
        starts[i] = static_cast<std::uint32_t>(std::uint64_t{i} * length / count);
    return starts;
}

Outcome failed_reading() { return {OutcomeKind::ReadError, read_failure_status(), PicturePart::Lines}; }
Outcome failed_writing(Status status) { return {OutcomeKind::WriteError, status, PicturePart::Lines}; }

// The 8-bit preview of a picture larger than its size.
Outcome write_averaged(const Picture& picture, PreviewSize preview, std::uint8_t* line, std::FILE* out) {
    const ImageInfo& info = picture.info;
    const std::uint16_t bytes = line_bytes(info.width);
    const std::vector<std::uint32_t> columns = part_starts(info.width, preview.width);
    const std::vector<std::uint32_t> rows = part_starts(info.height, preview.height);
    std::vector<std::uint64_t> white(preview.width, 0);
    std::vector<std::uint8_t> gray(preview.width);
    png::Stream stream;
    png::StreamHeader header;
    header.width = preview.width;
    header.height = preview.height;
    header.bit_depth = 8;
    header.level = PREVIEW_LEVEL;
    if (Status s = png::start(stream, header, out)) return failed_writing(s);
    std::uint32_t row = 0;
    for (std::uint32_t y = 0; y < info.height; ++y) {
        if (!read_picture_row(picture.source, line)) return failed_reading();
        make_white_set(line, bytes, info);
        for (std::uint32_t i = 0; i < preview.width; ++i) white[i] += white_in(line, columns[i], columns[i + 1]);
        if (y + 1 < rows[row + 1]) continue;
        const std::uint64_t band = rows[row + 1] - rows[row];
        for (std::uint32_t i = 0; i < preview.width; ++i) {
            const std::uint64_t covered = band * (columns[i + 1] - columns[i]);
            gray[i] = static_cast<std::uint8_t>((255u * white[i] + covered / 2) / covered);
            white[i] = 0;
        }
        if (Status s = png::write_row(stream, gray.data(), gray.size())) return failed_writing(s);
        ++row;
    }
    if (Status s = png::finish(stream)) return failed_writing(s);
    return {};
}

}  // namespace

Outcome open_picture(const std::string& path, Picture& picture) {
    std::FILE* in = open_stream(path, "rb");
    if (!in) return {OutcomeKind::ReadError, static_cast<Status>(errno), PicturePart::Header};
    std::uint8_t head[RECOGNITION_BYTES];
    const std::size_t got = std::fread(head, 1, sizeof head, in);
    // Its length, and back to its start for the header.
    long length = stream_length(in);
    if (length >= 0 && std::fseek(in, 0, SEEK_SET) != 0) length = -1;
    PictureKind kind;
    Outcome outcome;
    if (length < 0 || !recognise_picture(head, got, length, path, kind))
        outcome = {OutcomeKind::NotAPicture, 0, PicturePart::Header};
    else if (read_picture_header(in, reader_of(kind), 0, 0, picture) || picture.source.row_length == 0 ||
             picture.info.height == 0)
        outcome = {OutcomeKind::Damaged, 0, PicturePart::Header};
    else if (const long first_line = std::ftell(in);  // the header leaves the stream at the first line
             first_line < 0 || !declared_rows_fit(picture.source.kind, picture.source.row_length,
                                                  picture.info.height, std::int64_t{length} - first_line))
        outcome = {OutcomeKind::TooShort, 0, PicturePart::Header};
    if (outcome) close_stream(in);
    return outcome;
}

PreviewSize preview_size(std::uint32_t width, std::uint32_t height, std::uint32_t size) {
    const std::uint32_t longer = width > height ? width : height;
    if (longer <= size) return {width, height};
    auto scaled = [&](std::uint32_t side) {
        const std::uint64_t s = (std::uint64_t{side} * size + longer / 2) / longer;
        return static_cast<std::uint32_t>(s ? s : 1);
    };
    return {scaled(width), scaled(height)};
}

Outcome write_preview_png(const Picture& picture, std::uint32_t size, std::FILE* out) {
    const PreviewSize preview = preview_size(picture.info.width, picture.info.height, size);
    if (preview.width == picture.info.width && preview.height == picture.info.height) {
        // The picture as it is: the PNG writer's file, which closes the output.
        const Outcome outcome = convert_file(picture, output_formats[FORMAT_PNG], false, 0, out);
        close_stream(picture.source.in);
        return outcome;
    }
    std::unique_ptr<std::uint8_t[]> line(new (std::nothrow) std::uint8_t[picture.source.row_length]);
    const Outcome outcome = line ? write_averaged(picture, preview, line.get(), out)
                                 : Outcome{OutcomeKind::NoMemory, ERR_NO_MEMORY, PicturePart::Header};
    close_stream(picture.source.in);
    const Status closing = close_output(out);
    return outcome || closing == 0 ? outcome : failed_writing(closing);
}
