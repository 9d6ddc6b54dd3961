// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// ART headers, ART lines, and the PackBits line decoder.
#include "readers/art_reader.h"

#include <cerrno>
#include <cstring>

#include "shared/byte_order.h"
#include "platform/platform.h"
#include "platform/stream_bytes.h"

namespace {

constexpr int END_OF_FILE_BYTE = 0xFF;
constexpr std::int64_t ART_PLAIN_HEADER_SIZE = 8;
// The most line bytes one PackBits run gives, and the fewest bytes it takes.
constexpr std::int64_t LONGEST_RUN = 128;
constexpr std::int64_t SHORTEST_RUN_BYTES = 2;

// One byte of coded data; past the end of the file the value 0xFF.
inline int coded_byte(std::FILE* in) {
    int c = get_byte_unlocked(in);
    return c == EOF ? END_OF_FILE_BYTE : c;
}

Outcome cut_header() { return {OutcomeKind::Damaged, read_failure_status(), PicturePart::Header}; }

constexpr Outcome FOREIGN = {OutcomeKind::NotAPicture, 0, PicturePart::Header};

// The bytes of a plain line: whole bytes, padded to an even count.
std::uint16_t plain_row_length(std::uint16_t width) {
    std::uint16_t bytes = line_bytes(width);
    return static_cast<std::uint16_t>(bytes + (bytes & 1));
}

// The four edges of an ArtLeftEdge header: no signature tells it from a
// foreign file, so only a file that holds exactly its lines, or one line
// more, is taken; any other is skipped silently, also one under 8 bytes.
Outcome read_left_edge_header(std::FILE* in, const std::uint8_t first[2], ArtHeader& header) {
    const std::int64_t length = stream_length(in);
    if (length < ART_PLAIN_HEADER_SIZE) return FOREIGN;
    std::uint8_t rest[6];
    errno = 0;
    if (std::fread(rest, 1, 6, in) != 6) return cut_header();
    const std::int32_t width = std::int32_t{get_le16(rest)} - get_le16(first);
    const std::int32_t height = std::int32_t{get_le16(rest + 4)} - get_le16(rest + 2);
    if (width <= 0 || height <= 0) return FOREIGN;
    // In 32 bits, where no width wraps to a line of no bytes.
    const std::uint32_t bytes = line_bytes<std::uint32_t>(static_cast<std::uint16_t>(width));
    const std::int64_t row = bytes + (bytes & 1);
    const std::int64_t lines_end = ART_PLAIN_HEADER_SIZE + row * height;
    if (length != lines_end && length != lines_end + row) return FOREIGN;
    header.kind = ArtLeftEdge;
    header.width = static_cast<std::uint16_t>(width);
    header.height = static_cast<std::uint16_t>(height);
    header.row_length = plain_row_length(header.width);
    return {};
}

}  // namespace

Outcome read_art_header(std::FILE* in, const std::uint8_t first[2], ArtHeader& header) {
    std::uint8_t rest[10];
    header = ArtHeader{};
    if (first[0] == 0x00 && first[1] == 0x00) {
        errno = 0;
        if (std::fread(rest, 1, 6, in) != 6) return cut_header();
        header.kind = ArtPlain;
        header.width = get_le16(rest);
        header.height = get_le16(rest + 4);
        header.row_length = plain_row_length(header.width);
        return {};
    }
    if (first[0] == 0xFF && first[1] == 0xFF) {
        errno = 0;
        if (std::fread(rest, 1, 10, in) != 10) return cut_header();
        header.kind = ArtPacked;
        header.x_density = get_le16(rest);
        header.y_density = get_le16(rest + 2);
        std::uint16_t bytes = line_bytes(get_le16(rest + 4));
        header.width = static_cast<std::uint16_t>(bytes * 8);
        header.height = get_le16(rest + 6);
        header.row_length = bytes;
        return {};
    }
    return read_left_edge_header(in, first, header);
}

bool read_art_row(std::FILE* in, PictureKind kind, std::uint8_t* row, std::uint16_t row_length) {
    if (kind == ArtPacked) return unpack_row(in, row, row_length);
    errno = 0;
    return read_block_unlocked(row, row_length, in) == row_length;
}

bool unpack_row(std::FILE* in, std::uint8_t* row, std::uint16_t length) {
    errno = 0;
    unsigned c = 0;
    while (c < length) {
        int k = coded_byte(in);
        if (k < 128) {
            // A literal run of k + 1 bytes, read as one block; those beyond
            // the line end are dropped.
            unsigned n = static_cast<unsigned>(k) + 1;
            unsigned kept = n < length - c ? n : length - c;
            std::size_t got = read_block_unlocked(row + c, kept, in);
            if (got < kept) std::memset(row + c + got, END_OF_FILE_BYTE, kept - got);
            for (unsigned i = kept; i < n; ++i) (void)coded_byte(in);
            c += n;
        } else if (k > 128) {
            unsigned n = 257u - static_cast<unsigned>(k);
            int v = coded_byte(in);
            unsigned end = c + n < length ? c + n : length;
            std::memset(row + c, v, end - c);
            c += n;
        }
        // k == 128: no operation.
    }
    return !std::ferror(in);
}

bool declared_rows_fit(PictureKind kind, std::uint16_t row_length, std::uint32_t rows, std::int64_t bytes) {
    const std::int64_t fewest_per_row =
        kind == ArtPlain ? row_length : (row_length + LONGEST_RUN - 1) / LONGEST_RUN * SHORTEST_RUN_BYTES;
    return bytes >= 0 && fewest_per_row * rows <= bytes;
}
