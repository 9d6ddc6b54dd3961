// A plain GIF LZW decoder for the tests: reads a code stream back into pixel
// values and records every code with the width it was read at and the size
// of the decoder's table at that moment, so that tests can see where clear
// codes fall and when the width grows.
#pragma once

#include <string>
#include <vector>

#include "support/fixtures.h"

struct LzwCode {
    unsigned code = 0;
    unsigned width = 0;       // bits it was read with
    unsigned table_size = 0;  // entries in the decoder's table before the code
    bool operator==(const LzwCode&) const = default;
};

struct LzwDecoded {
    bool ok = false;
    std::string error;        // why decoding failed
    Bytes pixels;
    std::vector<LzwCode> codes;
    std::size_t bytes_used = 0;  // bytes up to and including the end code
};

// Decodes a whole code stream (no sub-block framing) of minimum code size
// `min_code_size`, up to the end code.
LzwDecoded decode_lzw(const Bytes& stream, unsigned min_code_size);

// The code stream of a GIF file's first image: the sub-blocks after the
// minimum code size, joined. `min_code_size` receives that byte. Empty with
// `ok` false when the file does not have the expected layout of one image
// right after a global colour table.
struct GifImageData {
    bool ok = false;
    std::string error;
    unsigned min_code_size = 0;
    Bytes stream;
    std::vector<unsigned> sub_block_sizes;
    std::size_t end = 0;  // offset just after the block terminator
};
GifImageData gif_image_data(const Bytes& file);
