// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The LZW encoder's string table, and the function-pointer form of the
// encoder; the loop itself is in lzw.h so that callers' sources and sinks
// inline into it.
#include "writers/lzw.h"

#include <cstdlib>

namespace lzw {

Encoder::~Encoder() { detail::release_table(*this); }

namespace detail {

bool obtain_table(Encoder& encoder) {
    if (encoder.coder.table != nullptr) return true;
    encoder.coder.table = static_cast<StringTable*>(std::malloc(sizeof(StringTable)));
    return encoder.coder.table != nullptr;
}

void release_table(Encoder& encoder) {
    std::free(encoder.coder.table);
    encoder.coder = Coder{};
}

}  // namespace detail

// The loop of lzw.h with the plain child search, a call of `source` per
// pixel and of `sink` per byte: the reference the two-valued form is held to.
std::int16_t lzw_encode(Encoder& encoder, int min_code_size, int mode, PixelSource source, ByteSink sink) {
    return lzw_encode(encoder, min_code_size, mode, [source] { return source(); },
                      [sink](std::uint8_t byte) { (void)sink(byte); });
}

}  // namespace lzw
