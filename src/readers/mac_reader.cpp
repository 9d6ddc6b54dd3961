// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Finding the coded lines of MAC files (bare or MacBinary) and PUB pages.
#include "readers/mac_reader.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "shared/byte_order.h"

namespace {

// Tells a MacBinary-wrapped MacPaint file from a bare one by its first 128 bytes and its length,
// then leaves the stream where the coded lines begin; for PUB it only seeks. Failures come back as
// an Outcome for the Header part.
constexpr long MACBINARY_SIZE = MACBINARY_HEADER_SIZE;
constexpr long MACPAINT_HEADER_SIZE = 512;
constexpr long PUB_IMAGE_OFFSET = 1571;

// Reads errno, so call it straight after the failed call; callers clear errno first so that no
// stale value is reported.
Outcome cant_seek() { return {OutcomeKind::SeekError, static_cast<Status>(errno), PicturePart::Header}; }

}  // namespace

bool is_macbinary(const std::uint8_t* h, std::int32_t file_length) {
    std::int32_t data_fork_length = static_cast<std::int32_t>(get_be32(h + 83));
    // Bytes after the data fork are allowed: a 10128-byte file passes with a fork of up to 10000.
    return h[0] == 0 && h[74] == 0 && h[82] == 0 && h[1] <= 63 &&
           static_cast<std::int32_t>(static_cast<std::uint32_t>(file_length) - MACBINARY_SIZE) >=
               data_fork_length &&
           std::memcmp(h + 65, "PNTG", 4) == 0;
}

Outcome read_mac_header(std::FILE* in, PictureKind& kind) {
    errno = 0;
    if (std::fseek(in, 0, SEEK_SET) != 0) return cant_seek();
    std::uint8_t header[MACBINARY_SIZE];
    errno = 0;
    if (std::fread(header, 1, sizeof header, in) != sizeof header)
        return {OutcomeKind::ReadError, read_failure_status(), PicturePart::Header};
    errno = 0;
    // Measuring the length moves the stream to its end, hence the absolute seek below.
    if (std::fseek(in, 0, SEEK_END) != 0) return cant_seek();
    long length = std::ftell(in);
    if (length < 0) return cant_seek();
    kind = is_macbinary(header, static_cast<std::int32_t>(length)) ? MacBinary : MacBare;
    const long start = MACPAINT_HEADER_SIZE + (kind == MacBinary ? MACBINARY_SIZE : 0);
    errno = 0;
    // Seeking past the end normally succeeds, so a 300-byte file gets through here.
    if (std::fseek(in, start, SEEK_SET) != 0) return cant_seek();
    return {};
}

Outcome read_pub_header(std::FILE* in) {
    errno = 0;
    if (std::fseek(in, PUB_IMAGE_OFFSET, SEEK_SET) != 0) return cant_seek();
    return {};
}
