// The LZW encoder's single state and its string table; the loop itself is
// in lzw.h so that callers' sources and sinks inline into it.
#include "writers/lzw.h"

#include <cstdlib>

namespace lzw {

namespace detail {

EncoderState encoder;

bool obtain_table() {
    if (encoder.table != nullptr) return true;
    encoder.table = static_cast<StringTable*>(std::malloc(sizeof(StringTable)));
    return encoder.table != nullptr;
}

void release_table() {
    std::free(encoder.table);
    encoder = EncoderState{};
}

}  // namespace detail

std::int16_t lzw_encode(int min_code_size, int mode, PixelSource source, ByteSink sink) {
    return lzw_encode(min_code_size, mode, [source] { return source(); },
                      [sink](std::uint8_t byte) { (void)sink(byte); });
}

}  // namespace lzw
