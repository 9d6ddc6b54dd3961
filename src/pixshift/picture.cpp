// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// A picture's header and lines, and one picture converted to one output.
#include "pixshift/pixshift.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/platform.h"
#include "readers/art_reader.h"
#include "readers/mac_reader.h"
#include "writers/writer_context.h"
#include "writers/writer_kit.h"

namespace {

// Reads a picture's header into a source and a description, then drives an output writer over its
// lines. read_picture_header comes first, because convert_file takes its row length and stream
// from the Picture filled there. convert_file owns the line buffer and the closing of the output,
// while convert_picture runs the writer's header, lines and trailer in that order. Failures travel
// back as an Outcome that tests true, so each step can return at once.
constexpr std::uint16_t DEFAULT_DENSITY = 72;

constexpr Outcome failed_write(Status status, PicturePart part) { return {OutcomeKind::WriteError, status, part}; }

}  // namespace

Outcome read_picture_header(std::FILE* in, NamedKind named, std::uint16_t typed_x, std::uint16_t typed_y,
                            Picture& picture) {
    picture = Picture{};
    ImageInfo& info = picture.info;
    std::uint8_t first[2];
    // A file that merely ends early need not set errno, so a stale value left here would be
    // reported in place of 8103.
    errno = 0;
    if (std::fread(first, 1, 2, in) != 2) return {OutcomeKind::Damaged, read_failure_status(), PicturePart::Header};
    std::uint16_t header_x = 0, header_y = 0;
    if (named == NamedKind::Art) {
        ArtHeader header;
        if (Outcome o = read_art_header(in, first, header)) return o;
        picture.source = {in, header.kind, header.row_length};
        info.width = header.width;
        info.height = header.height;
        info.is_art = 1;
        info.even_padded = header.kind == ArtPacked ? 0 : 1;
        header_x = header.x_density;
        header_y = header.y_density;
    } else {
        // A PUB name without the AA AA signature goes to read_mac_header, which receives kind to
        // fill in; the initial Pub is meant for the signed page.
        bool is_pub = named == NamedKind::Pub && first[0] == 0xAA && first[1] == 0xAA;
        PictureKind kind = Pub;
        if (Outcome o = is_pub ? read_pub_header(in) : read_mac_header(in, kind)) return o;
        picture.source = {in, kind, MAC_ROW_LENGTH};
        info.width = MAC_WIDTH;
        info.height = MAC_HEIGHT;
        info.is_art = 0;
        info.even_padded = 0;
    }
    settle_densities(info, typed_x, typed_y, header_x, header_y);
    return {};
}

void settle_densities(ImageInfo& info, std::uint16_t typed_x, std::uint16_t typed_y,
                      std::uint16_t header_x, std::uint16_t header_y) {
    std::uint16_t x = typed_x ? typed_x : header_x;
    std::uint16_t y = typed_y ? typed_y : header_y;
    // x is settled before y so that y can copy it. With no header densities, a typed y of 150
    // alone gives 150 by 150, and nothing typed gives 72 by 72. A header of 100 by 200 with a
    // typed x of 300 gives 300 by 200.
    if (x == 0) x = y ? y : DEFAULT_DENSITY;
    if (y == 0) y = x;
    info.x_density = x;
    info.y_density = y;
}

bool read_picture_row(const PictureSource& source, std::uint8_t* row) {
    if (reader_of(source.kind) != NamedKind::Art) return unpack_row(source.in, row, source.row_length);
    return read_art_row(source.in, source.kind, row, source.row_length);
}

Status close_output(std::FILE* out) {
    errno = 0;
    bool flushed = std::fflush(out) == 0;
    Status status = flushed ? 0 : write_failure_status();
    // Cleared again so that a failed close is not given a number left by the flush. The close runs
    // even after a failed flush, but the flush's status is the one kept.
    errno = 0;
    if (close_stream(out) != 0 && status == 0) status = write_failure_status();
    return status;
}

void make_white_set(std::uint8_t* row, std::uint16_t bytes, const ImageInfo& info) {
    // Source and destination are the same buffer, so the line is changed in place.
    copy_white_set(row, row, bytes, info, 0);
}

Outcome convert_picture(const ImageInfo& info, const PictureSource& source, const OutputFormat& format,
                        bool reverse_video, std::int16_t option_number, std::FILE* out, std::uint8_t* row,
                        const HeaderWritten& on_header) {
    WriterContext context;
    if (Status s = format.write_header(context, info, option_number, out))
        return failed_write(s, PicturePart::Header);
    if (on_header) on_header(info);
    int reverse = reverse_video ? 1 : 0;
    for (unsigned line = 0; line < info.height; ++line) {
        if (!read_picture_row(source, row)) return {OutcomeKind::ReadError, read_failure_status(), PicturePart::Lines};
        // Three lines go out as First, Middle, Last, and two as First, Last. A height of 0 skips
        // the loop, so the trailer follows the header directly.
        RowPosition position = line == 0 ? First : (line + 1 == info.height ? Last : Middle);
        if (Status s = format.write_image_data(context, info, reverse, row, position, 1, option_number, out))
            return failed_write(s, PicturePart::Lines);
    }
    if (Status s = format.write_trailer(context, info, option_number, out))
        return failed_write(s, PicturePart::Trailer);
    return {};
}

Outcome convert_file(const Picture& picture, const OutputFormat& format, bool reverse_video,
                     std::int16_t option_number, std::FILE* out, const HeaderWritten& on_header) {
    const std::uint16_t row_length = picture.source.row_length;
    // Exactly the row length: a reader or writer stepping past it is a fault.
    std::unique_ptr<std::uint8_t, decltype(&std::free)> row(
        row_length ? static_cast<std::uint8_t*>(std::malloc(row_length)) : nullptr, &std::free);
    // A row length of 0 never reaches malloc, which may answer 0 with a non-null pointer; it ends
    // as NoMemory before the writer is called.
    Outcome outcome = row ? convert_picture(picture.info, picture.source, format, reverse_video, option_number,
                                            out, row.get(), on_header)
                          : Outcome{OutcomeKind::NoMemory, ERR_NO_MEMORY, PicturePart::Header};
    row.reset();
    if (outcome) {
        // What was written stays: the close writes out what the stream holds.
        close_stream(out);
        // The conversion's own failure is returned and the result of the close is ignored, so the
        // first cause is the one reported.
        return outcome;
    }
    // Stdio may hold the last bytes until now, so a full disk can first show here, after every
    // writer call has succeeded.
    if (Status closing = close_output(out)) return failed_write(closing, PicturePart::Trailer);
    return {};
}
