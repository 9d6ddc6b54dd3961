// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Recognising the input, and the box filter that averages the picture's
// lines into thumbnail rows as they arrive: the memory is a few rows of the
// thumbnail and one line of the picture, whatever the picture's size.
#include "thumbnailer/thumbnail.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "driver/file_names.h"
#include "platform/platform.h"
#include "readers/art_reader.h"
#include "readers/mac_reader.h"
#include "shared/byte_order.h"
#include "writers/png_stream.h"
#include "writers/writer_kit.h"

namespace {

constexpr std::uint8_t LARGEST_MACPAINT_VERSION = 3;
// A packed ART picture's densities (offsets 2 and 4) tell it by content
// alone: the quiet 16-bit sound that also begins FF FF (the sample -1) goes
// on with words below 32, or with 65280 and up.
constexpr std::uint16_t LEAST_PACKED_DENSITY = 32;
constexpr std::uint16_t MOST_PACKED_DENSITY = 2047;
constexpr std::size_t PACKED_DENSITIES_END = 6;
constexpr int THUMBNAIL_LEVEL = 6;

// The whole of what follows the last "." of the last path component.
std::string extension_of(const std::string& path) {
    const std::string node = path.substr(path.rfind('/') + 1);
    const std::size_t dot = node.rfind('.');
    return dot == std::string::npos ? std::string() : to_lower_ascii(node.substr(dot + 1));
}

// The kind the first bytes of a file (up to 128) and its name tell;
// false when neither tells one this reads. The content decides wherever
// it can; the name only for the kinds content cannot tell, and for packed
// ART outside the densities that identify it: a name ending in .art for
// ART, .mac or .pntg (the desktop's MacPaint name) for a bare MacPaint file.
bool kind_of(const std::uint8_t* head, std::size_t got, long file_length, const std::string& path,
             NamedKind& kind) {
    if (got < 2) return false;
    const std::string extension = extension_of(path);
    const bool art_name = extension == "art";
    const bool macpaint_name = extension == "mac" || extension == "pntg";
    auto is_density = [&](std::size_t at) {
        const std::uint16_t density = get_le16(head + at);
        return density >= LEAST_PACKED_DENSITY && density <= MOST_PACKED_DENSITY;
    };
    if (head[0] == 0xFF && head[1] == 0xFF &&
        (art_name || (got >= PACKED_DENSITIES_END && is_density(2) && is_density(4))))
        return kind = NamedKind::Art, true;
    if (head[0] == 0xAA && head[1] == 0xAA) return kind = NamedKind::Pub, true;
    if (got == MACBINARY_HEADER_SIZE && file_length >= 0 &&
        is_macbinary(head, static_cast<std::int32_t>(file_length)))
        return kind = NamedKind::Mac, true;
    if (art_name && head[0] == 0x00 && head[1] == 0x00) return kind = NamedKind::Art, true;
    // A bare MacPaint file begins with its version number, a 32-bit word.
    if (macpaint_name && got >= 4 && head[0] == 0 && head[1] == 0 && head[2] == 0 &&
        head[3] <= LARGEST_MACPAINT_VERSION)
        return kind = NamedKind::Mac, true;
    return false;
}

// The length of a file that can seek; -1 otherwise.
long length_of(std::FILE* in) {
    if (std::fseek(in, 0, SEEK_END) != 0) return -1;
    const long length = std::ftell(in);
    return std::fseek(in, 0, SEEK_SET) == 0 ? length : -1;
}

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

Failure failed_reading() { return fatal(read_failure_status(), CANT_READ_IMAGE_DATA, ShownName::Input); }
Failure failed_writing(Status status) { return fatal(status, CANT_WRITE_IMAGE_DATA, ShownName::Output); }

// The 8-bit thumbnail of a picture larger than its size.
Failure write_averaged(const Picture& picture, ThumbnailSize thumbnail, std::uint8_t* line, std::FILE* out) {
    const ImageInfo& info = picture.info;
    const std::uint16_t bytes = line_bytes(info.width);
    const std::vector<std::uint32_t> columns = part_starts(info.width, thumbnail.width);
    const std::vector<std::uint32_t> rows = part_starts(info.height, thumbnail.height);
    std::vector<std::uint64_t> white(thumbnail.width, 0);
    std::vector<std::uint8_t> gray(thumbnail.width);
    png::Stream stream;
    png::StreamHeader header;
    header.width = thumbnail.width;
    header.height = thumbnail.height;
    header.bit_depth = 8;
    header.level = THUMBNAIL_LEVEL;
    if (Status s = png::start(stream, header, out)) return failed_writing(s);
    std::uint32_t row = 0;
    for (std::uint32_t y = 0; y < info.height; ++y) {
        if (!read_picture_row(picture.source, line)) return failed_reading();
        copy_white_set(line, line, bytes, info, 0);
        for (std::uint32_t i = 0; i < thumbnail.width; ++i) white[i] += white_in(line, columns[i], columns[i + 1]);
        if (y + 1 < rows[row + 1]) continue;
        const std::uint64_t band = rows[row + 1] - rows[row];
        for (std::uint32_t i = 0; i < thumbnail.width; ++i) {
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

// Flushes and closes an output, checking both.
Status closed(std::FILE* out) {
    errno = 0;
    Status status = std::fflush(out) == 0 ? 0 : write_failure_status();
    errno = 0;
    if (close_stream(out) != 0 && status == 0) status = write_failure_status();
    return status;
}

}  // namespace

Recognition open_picture(const std::string& path, Picture& picture) {
    std::FILE* in = open_stream(path, "rb");
    if (!in) return Recognition::CannotOpen;
    std::uint8_t head[MACBINARY_HEADER_SIZE];
    const std::size_t got = std::fread(head, 1, sizeof head, in);
    const long length = length_of(in);
    NamedKind kind;
    if (length < 0 || !kind_of(head, got, length, path, kind)) {
        close_stream(in);
        return Recognition::NotAPicture;
    }
    if (read_picture_header(in, kind, 0, 0, picture) || picture.source.row_length == 0 ||
        picture.info.height == 0) {
        close_stream(in);
        return Recognition::Damaged;
    }
    // The header leaves the stream at the first line.
    const long first_line = std::ftell(in);
    if (first_line < 0 || !declared_rows_fit(picture.source.kind, picture.source.row_length, picture.info.height,
                                             std::int64_t{length} - first_line)) {
        close_stream(in);
        return Recognition::TooShort;
    }
    return Recognition::Picture;
}

ThumbnailSize thumbnail_size(std::uint32_t width, std::uint32_t height, std::uint32_t size) {
    const std::uint32_t longer = width > height ? width : height;
    if (longer <= size) return {width, height};
    auto scaled = [&](std::uint32_t side) {
        const std::uint64_t s = (std::uint64_t{side} * size + longer / 2) / longer;
        return static_cast<std::uint32_t>(s ? s : 1);
    };
    return {scaled(width), scaled(height)};
}

Failure write_thumbnail(const Picture& picture, std::uint32_t size, std::FILE* out) {
    const ThumbnailSize thumbnail = thumbnail_size(picture.info.width, picture.info.height, size);
    if (thumbnail.width == picture.info.width && thumbnail.height == picture.info.height) {
        // The picture as it is: the PNG writer's file, which closes the output.
        const Failure failure = convert_file(picture, output_formats[FORMAT_PNG], false, 0, out, nullptr);
        close_stream(picture.source.in);
        return failure;
    }
    std::unique_ptr<std::uint8_t[]> line(new (std::nothrow) std::uint8_t[picture.source.row_length]);
    const Failure failure = line ? write_averaged(picture, thumbnail, line.get(), out)
                                 : fatal(ERR_NO_MEMORY, NO_MEMORY, ShownName::None);
    close_stream(picture.source.in);
    const Status closing = closed(out);
    return failure || closing == 0 ? failure : failed_writing(closing);
}
