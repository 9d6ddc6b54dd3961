// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

/* TIFF writer: one bilevel image, one strip, no compression.

   Byte order: Intel ("II") for an option number of 0 or above, Motorola ("MM")
   for a negative one. Values are built in Intel order and turned around with
   swap_tiff_value just before they are written.

   The file goes out strictly front to back and the stream is never moved:
   every offset is known from W and H before the first byte is written.

     N = (W + 7) >> 3   bytes of a row, 16-bit arithmetic
     S = N * H          strip length in bytes, 32-bit product

   Offset   Length  Content
   0        8       "II" 2A 00 08 00 00 00   or   "MM" 00 2A 00 00 00 08
   8        2       number of directory entries: 12
   10       144     12 entries of 12 bytes: tag, type, count 1, value
   154      4       next directory: 0
   158      S       H rows of N bytes, top row first
   158 + S  8       XResolution: density, 1
   166 + S  8       YResolution: density, 1
   The file is 174 + S bytes; nothing aligns the resolutions after an odd S.

   Entry  Tag  Field                      Type      Value
   1      255  SubfileType                SHORT     1
   2      256  ImageWidth                 SHORT     W
   3      257  ImageLength                SHORT     H
   4      258  BitsPerSample              SHORT     1
   5      259  Compression                SHORT     1 (none)
   6      262  PhotometricInterpretation  SHORT     0 (WhiteIsZero)
   7      273  StripOffsets               LONG      158
   8      277  SamplesPerPixel            SHORT     1
   9      278  RowsPerStrip               LONG      H
   10     279  StripByteCounts            LONG      S
   11     282  XResolution                RATIONAL  offset 158 + S
   12     283  YResolution                RATIONAL  offset 166 + S
   A SHORT value fills the first two bytes of the value field, then 00 00.
   No ResolutionUnit (the inch is TIFF's default) and no FillOrder (MSB first).

   Rows: the leftmost pixel in the most significant bit, a set bit black, no
   padding between rows. The bits beyond W in the last byte of a row are 0;
   reverse video inverts every bit of the strip, those bits included.

   Limits: W and H are 16-bit. For W = 0 and W > 65528, N is 0 and
   write_image_data fails with ERR_NO_MEMORY at the first row, after a header
   that declares an empty strip. */

#include "writers/tiff.h"

#include <cstring>

#include "shared/byte_order.h"
#include "writers/writer_kit.h"

namespace tiff {

namespace {

constexpr std::uint16_t TYPE_SHORT = 3;
constexpr std::uint16_t TYPE_LONG = 4;
constexpr std::uint16_t TYPE_RATIONAL = 5;

constexpr int ENTRY_COUNT = 12;
constexpr int ENTRY_SIZE = 12;
// Header, entry count, the entries and the next-directory offset.
constexpr std::uint32_t FIRST_FREE_OFFSET = (ENTRY_COUNT - 1) * ENTRY_SIZE + 26;
constexpr std::uint32_t RESOLUTION_SIZE = 8;

bool is_motorola(std::int16_t option) { return option < 0; }

std::uint32_t strip_length(ImageInfo info) {
    return static_cast<std::uint32_t>(line_bytes(info.width)) * info.height;
}

// Builds one directory entry with a count of 1 and writes it in the chosen order.
[[nodiscard]] Status write_entry(std::uint16_t tag, std::uint16_t type, std::uint32_t value,
                                 bool motorola, std::FILE* out) {
    std::uint8_t entry[ENTRY_SIZE];
    put_le16(entry, tag);
    put_le16(entry + 2, type);
    put_le32(entry + 4, 1);
    put_le32(entry + 8, value);
    if (motorola) {
        // A SHORT value turns around within the first two bytes of its field.
        swap_tiff_value(type == TYPE_SHORT ? TYPE_SHORT : TYPE_LONG, 1, entry + 8);
        swap_tiff_value(TYPE_LONG, 1, entry + 4);
        swap_tiff_value(TYPE_SHORT, 1, entry + 2);
        swap_tiff_value(TYPE_SHORT, 1, entry);
    }
    return write_block(entry, sizeof entry, out);
}

[[nodiscard]] Status write_resolution(std::uint16_t density, bool motorola, std::FILE* out) {
    std::uint8_t value[RESOLUTION_SIZE];
    put_le32(value, density);
    put_le32(value + 4, 1);
    if (motorola) swap_tiff_value(TYPE_RATIONAL, 1, value);
    return write_block(value, sizeof value, out);
}

// Byte sizes of the TIFF field types 0 to 5.
constexpr std::uint8_t tiff_type_size[6] = {0, 1, 1, 2, 4, 8};

}  // namespace

void swap_tiff_value(std::uint16_t type, std::uint32_t count, void* values) {
    auto* p = static_cast<std::uint8_t*>(values);
    if (type == TYPE_RATIONAL) {
        type = TYPE_LONG;
        count *= 2;
    }
    if (type != TYPE_SHORT && type != TYPE_LONG) return;
    const std::uint8_t step = tiff_type_size[type];
    for (std::uint32_t n = 0; n < count; ++n, p += step) {
        for (std::uint8_t lo = 0, hi = step - 1; lo < hi; ++lo, --hi) {
            std::uint8_t t = p[lo];
            p[lo] = p[hi];
            p[hi] = t;
        }
    }
}

Status write_header(ImageInfo info, std::int16_t option, std::FILE* out) {
    const bool motorola = is_motorola(option);
    static const std::uint8_t intel_header[8] = {'I', 'I', 0x2A, 0, 8, 0, 0, 0};
    static const std::uint8_t motorola_header[8] = {'M', 'M', 0, 0x2A, 0, 0, 0, 8};
    if (Status s = write_block(motorola ? motorola_header : intel_header, 8, out)) return s;

    std::uint8_t count[2];
    put_le16(count, ENTRY_COUNT);
    if (motorola) swap_tiff_value(TYPE_SHORT, 1, count);
    if (Status s = write_block(count, sizeof count, out)) return s;

    const std::uint32_t strip = strip_length(info);
    std::uint32_t offset = FIRST_FREE_OFFSET;
    const std::uint32_t strip_offset = offset;
    offset += strip;
    const std::uint32_t x_resolution_offset = offset;
    offset += RESOLUTION_SIZE;
    const std::uint32_t y_resolution_offset = offset;

    struct Entry {
        std::uint16_t tag;
        std::uint16_t type;
        std::uint32_t value;
    };
    const Entry entries[ENTRY_COUNT] = {
        {255, TYPE_SHORT, 1},
        {256, TYPE_SHORT, info.width},
        {257, TYPE_SHORT, info.height},
        {258, TYPE_SHORT, 1},
        {259, TYPE_SHORT, 1},
        {262, TYPE_SHORT, 0},
        {273, TYPE_LONG, strip_offset},
        {277, TYPE_SHORT, 1},
        {278, TYPE_LONG, info.height},
        {279, TYPE_LONG, strip},
        {282, TYPE_RATIONAL, x_resolution_offset},
        {283, TYPE_RATIONAL, y_resolution_offset},
    };
    for (const Entry& e : entries) {
        if (Status s = write_entry(e.tag, e.type, e.value, motorola, out)) return s;
    }

    static const std::uint8_t no_next_directory[4] = {0, 0, 0, 0};
    return write_block(no_next_directory, sizeof no_next_directory, out);
}

Status write_image_data(ImageInfo info, int reverse, const std::uint8_t* lines,
                        RowPosition /*position*/, std::uint16_t line_count,
                        std::int16_t /*option*/, std::FILE* out) {
    if (line_count == 0) return 0;
    const std::uint16_t n = line_bytes(info.width);
    if (n == 0) return ERR_NO_MEMORY;
    std::uint8_t row[MAX_LINE_BYTES];

    const std::size_t stride = line_stride(info, n);
    for (std::uint16_t k = 0; k < line_count; ++k, lines += stride) {
        copy_black_set(row, lines, n, info, reverse);
        if (Status s = write_block(row, n, out)) return s;
    }
    return 0;
}

Status write_trailer(ImageInfo info, std::int16_t option, std::FILE* out) {
    const bool motorola = is_motorola(option);
    if (Status s = write_resolution(info.x_density, motorola, out)) return s;
    return write_resolution(info.y_density, motorola, out);
}

}  // namespace tiff
