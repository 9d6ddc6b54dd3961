// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Recognising a picture by its first bytes, and by its name where they
// cannot tell.
#include "pixshift/pixshift.h"

#include "readers/mac_reader.h"
#include "shared/ascii_case.h"
#include "shared/byte_order.h"

namespace {

constexpr std::uint8_t LARGEST_MACPAINT_VERSION = 3;
// A packed ART picture's densities (offsets 2 and 4) tell it by content
// alone: the quiet 16-bit sound that also begins FF FF (the sample -1) goes
// on with words below 32, or with 65280 and up.
constexpr std::uint16_t LEAST_PACKED_DENSITY = 32;
constexpr std::uint16_t MOST_PACKED_DENSITY = 2047;
constexpr std::size_t PACKED_DENSITIES_END = 6;
constexpr std::size_t MACPAINT_VERSION_END = 4;

static_assert(RECOGNITION_BYTES == MACBINARY_HEADER_SIZE);

// Whether the whole of what follows the last "." of the name's last
// component is `extension` (lower case), in any case.
bool has_extension(std::string_view name, std::string_view extension) {
    const std::size_t slash = name.rfind('/');
    const std::string_view node = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const std::size_t dot = node.rfind('.');
    if (dot == std::string_view::npos || node.size() - dot - 1 != extension.size()) return false;
    for (std::size_t i = 0; i < extension.size(); ++i)
        if (to_lower_ascii(node[dot + 1 + i]) != extension[i]) return false;
    return true;
}

}  // namespace

bool recognise_picture(const std::uint8_t* head, std::size_t got, std::int64_t file_length, std::string_view name,
                       PictureKind& kind) {
    if (got < 2) return false;
    const bool art_name = has_extension(name, "art");
    const bool macpaint_name = has_extension(name, "mac") || has_extension(name, "pntg");
    auto is_density = [&](std::size_t at) {
        const std::uint16_t density = get_le16(head + at);
        return density >= LEAST_PACKED_DENSITY && density <= MOST_PACKED_DENSITY;
    };
    if (head[0] == 0xFF && head[1] == 0xFF &&
        (art_name || (got >= PACKED_DENSITIES_END && is_density(2) && is_density(4))))
        return kind = ArtPacked, true;
    if (head[0] == 0xAA && head[1] == 0xAA) return kind = Pub, true;
    if (got >= MACBINARY_HEADER_SIZE && file_length >= 0 &&
        is_macbinary(head, static_cast<std::int32_t>(file_length)))
        return kind = MacBinary, true;
    if (art_name && head[0] == 0x00 && head[1] == 0x00) return kind = ArtPlain, true;
    // A bare MacPaint file begins with its version number, a 32-bit word.
    if (macpaint_name && got >= MACPAINT_VERSION_END && head[0] == 0 && head[1] == 0 && head[2] == 0 &&
        head[3] <= LARGEST_MACPAINT_VERSION)
        return kind = MacBare, true;
    return false;
}
