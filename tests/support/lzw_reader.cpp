/*
 * Takes a GIF apart in two steps: gif_image_data finds the first image and joins its sub-blocks,
 * and decode_lzw turns that stream back into pixels. The decoder rebuilds the string table as it
 * goes, one entry behind the encoder, and the table's size decides how many bits the next code
 * has. Both return what they gathered before an error, with ok left false.
 */
#include "support/lzw_reader.h"

namespace {

struct BitReader {
    const Bytes& data;
    std::size_t bit = 0;
    bool read(unsigned width, unsigned& value) {
        // Checked before anything is consumed, so a failed read leaves the position where it was.
        if (bit + width > data.size() * 8) return false;
        value = 0;
        for (unsigned i = 0; i < width; ++i, ++bit) {
            // Codes are packed from the lowest bit of each byte upwards.
            if (data[bit / 8] >> (bit % 8) & 1) value |= 1u << i;
        }
        return true;
    }
};

}  // namespace

LzwDecoded decode_lzw(const Bytes& stream, unsigned min_code_size) {
    LzwDecoded result;
    const unsigned clear = 1u << min_code_size;
    const unsigned end = clear + 1;
    std::vector<Bytes> table;
    unsigned width = 0;
    auto reset = [&] {
        // The two empty entries hold the places of the clear and end codes, so the first new
        // string gets number clear + 2, which is 6 for a minimum code size of 2.
        table.assign(clear + 2, Bytes{});
        for (unsigned i = 0; i < clear; ++i) table[i] = Bytes{static_cast<std::uint8_t>(i)};
        width = min_code_size + 1;
    };
    reset();
    BitReader reader{stream};
    bool have_previous = false;
    unsigned previous = 0;
    for (;;) {
        unsigned code;
        if (!reader.read(width, code)) {
            result.error = "stream ends without an end code";
            return result;
        }
        result.codes.push_back({code, width, static_cast<unsigned>(table.size())});
        if (code == clear) {
            reset();
            // The next code has no predecessor to extend, so it must be a plain pixel and adds no
            // entry.
            have_previous = false;
            continue;
        }
        if (code == end) break;
        if (!have_previous) {
            if (code >= clear) {
                result.error = "first code after a clear is not a pixel: " + std::to_string(code);
                return result;
            }
            result.pixels.push_back(static_cast<std::uint8_t>(code));
            previous = code;
            have_previous = true;
            continue;
        }
        Bytes entry;
        if (code < table.size() && code != clear && code != end) {
            entry = table[code];
            Bytes added = table[previous];
            added.push_back(entry[0]);
            // A full table stays as it is, and decoding goes on with it until a clear code.
            if (table.size() < 4096) table.push_back(added);
        } else if (code == table.size() && table.size() < 4096) {
            entry = table[previous];
            entry.push_back(entry[0]);
            table.push_back(entry);
        } else {
            result.error = "code " + std::to_string(code) + " beyond the table of " +
                           std::to_string(table.size());
            return result;
        }
        result.pixels.insert(result.pixels.end(), entry.begin(), entry.end());
        previous = code;
        // At 3 bits the width grows once the table has 8 entries, so the next code is read with 4;
        // it stops at 12.
        if (table.size() == (1u << width) && width < 12) ++width;
    }
    // A last byte used in part counts as a whole one.
    result.bytes_used = (reader.bit + 7) / 8;
    result.ok = true;
    return result;
}

GifImageData gif_image_data(const Bytes& file) {
    GifImageData result;
    if (file.size() < 13) {
        result.error = "file too short";
        return result;
    }
    std::size_t at = 13;
    // The low three bits give the table's size: 7 means 256 colours of 3 bytes, which puts the
    // image at 13 + 768 = 781.
    if (file[10] & 0x80) at += 3u * (2u << (file[10] & 7));
    // Needs the 10 bytes of the image descriptor and at least one more after it.
    if (at + 11 > file.size() || file[at] != 0x2C) {
        result.error = "no image separator after the colour table";
        return result;
    }
    const std::uint8_t image_flags = file[at + 9];
    at += 10;
    if (image_flags & 0x80) at += 3u * (2u << (image_flags & 7));
    if (at >= file.size()) {
        result.error = "no minimum code size";
        return result;
    }
    result.min_code_size = file[at++];
    for (;;) {
        if (at >= file.size()) {
            result.error = "data ends without a block terminator";
            return result;
        }
        const unsigned count = file[at++];
        if (count == 0) break;
        if (at + count > file.size()) {
            result.error = "sub-block runs past the end of the file";
            return result;
        }
        result.sub_block_sizes.push_back(count);
        result.stream.insert(result.stream.end(), file.begin() + static_cast<long>(at),
                             file.begin() + static_cast<long>(at + count));
        at += count;
    }
    result.end = at;
    result.ok = true;
    return result;
}
