// The LZW encoder's single state and its string table; the loop itself is
// in lzw.h so that callers' sources and sinks inline into it.
#include "writers/lzw.h"

#include <cstdlib>

namespace lzw {

namespace detail {

EncoderState encoder;

// 4096 entries of 5 bytes: two 16-bit links and one pixel each.
inline constexpr std::size_t TABLE_BYTES =
    TABLE_ENTRIES * (2 * sizeof(std::int16_t) + sizeof(std::uint8_t));
static_assert(TABLE_BYTES == 20480);

bool obtain_table() {
    if (encoder.table_block != nullptr) return true;
    void* block = std::malloc(TABLE_BYTES);
    if (block == nullptr) return false;
    auto* links = static_cast<std::int16_t*>(block);
    encoder.table_block = block;
    encoder.first_child = links;
    encoder.next_sibling = links + TABLE_ENTRIES;
    encoder.last_pixel = reinterpret_cast<std::uint8_t*>(links + 2 * TABLE_ENTRIES);
    return true;
}

void release_table() {
    std::free(encoder.table_block);
    encoder = EncoderState{};
}

}  // namespace detail

std::int16_t lzw_encode(int min_code_size, int mode, PixelSource source, ByteSink sink) {
    return lzw_encode(min_code_size, mode, [source] { return source(); },
                      [sink](std::uint8_t byte) { (void)sink(byte); });
}

}  // namespace lzw
