// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

#include "support/output_decoders.h"

#include <spng.h>

namespace {

using Line = DecodedLine;
using Bytes = std::vector<std::uint8_t>;

// Low byte first: bytes 0x34 0x12 give 0x1234. There is no bounds check here, so callers test the
// file size before they ask for a field.
std::uint16_t le16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Gives a result with a reason and no lines. A decoder that returns through this drops the lines
// it had already decoded, so a caller has to look at error before lines.
DecodedOutput unreadable(const std::string& why) {
    DecodedOutput d;
    d.error = why;
    return d;
}

// Rows of `n` bytes stored one after another from `start`.
DecodedOutput plain_rows(const Bytes& out, std::size_t start, std::size_t n, unsigned height) {
    DecodedOutput d;
    for (unsigned y = 0; y < height; ++y) {
        // y is widened to size_t by n before the multiplication. Only a shortfall is refused
        // below; bytes after the last row are accepted.
        std::size_t at = start + y * n;
        if (at + n > out.size()) return unreadable("data ends early");
        d.lines.emplace_back(out.begin() + static_cast<long>(at), out.begin() + static_cast<long>(at + n));
    }
    return d;
}

// Bit string items (80 count bytes...) only, as this writer makes them.
DecodedOutput gem_img(const Bytes& out, std::size_t n, unsigned height) {
    DecodedOutput d;
    std::size_t pos = 16;
    for (unsigned y = 0; y < height; ++y) {
        Line line;
        while (line.size() < n) {
            // The size test comes first because it covers both the 0x80 read here and the count
            // byte read next.
            if (pos + 2 > out.size() || out[pos] != 0x80) return unreadable("not a bit string item");
            std::size_t count = out[pos + 1];
            pos += 2;
            // An item has to end within its line: with n = 10 and 8 bytes already decoded, a count
            // of 3 is refused. A count of 0 is refused too, since it would code nothing.
            if (count == 0 || line.size() + count > n || pos + count > out.size())
                return unreadable("bit string crosses the line end");
            line.insert(line.end(), out.begin() + static_cast<long>(pos), out.begin() + static_cast<long>(pos + count));
            pos += count;
        }
        d.lines.push_back(std::move(line));
    }
    // Unlike the failures above, this keeps the decoded lines and only sets error beside them.
    if (pos != out.size()) d.error = "bytes after the last line";
    return d;
}

DecodedOutput manuscript(const Bytes& out, std::int16_t option, std::size_t n, unsigned height) {
    ManuscriptImage image;
    std::string why;
    if (!read_manuscript(out, image, &why)) return unreadable(why);
    // Any option other than 0 calls for the run form R, and 0 for the plain form B, so a file that
    // parses well in the wrong form still fails.
    if (image.form != (option ? 'R' : 'B')) return unreadable(std::string("form ") + image.form + " for option " + std::to_string(option));
    if (image.height != height || image.bytes_per_line != n) return unreadable("header size differs from the picture");
    DecodedOutput d;
    d.lines = std::move(image.lines);
    return d;
}

DecodedOutput pcx(const Bytes& out, unsigned height) {
    DecodedOutput d;
    d.set_is_black = false;
    if (out.size() < 128) return unreadable("header shorter than 128 bytes");
    // The line length comes from the file's own header, not from the picture's width. It may be
    // longer than the picture needs, as pixel_mismatch only asks for enough bytes.
    const std::size_t per_line = le16(out, 66);
    std::size_t pos = 128;
    for (unsigned y = 0; y < height; ++y) {
        Line line;
        while (line.size() < per_line) {
            if (pos >= out.size()) return unreadable("data ends early");
            std::uint8_t b = out[pos++];
            std::size_t count = 1;
            // Two set top bits mark a run whose length is in the low six bits: 0xC5 0xFF gives
            // five bytes of 0xFF. A pixel byte of 0xC0 or more therefore can't stand for itself
            // and needs a run of one, such as 0xC1 0xC0.
            if ((b & 0xC0) == 0xC0) {
                count = b & 0x3F;
                if (pos >= out.size() || count == 0) return unreadable("bad run");
                b = out[pos++];
            }
            if (line.size() + count > per_line) return unreadable("run crosses the line end");
            line.insert(line.end(), count, b);
        }
        d.lines.push_back(std::move(line));
    }
    if (pos != out.size()) d.error = "bytes after the last line";
    return d;
}

DecodedOutput wpg(const Bytes& out, std::size_t n, unsigned height) {
    DecodedOutput d;
    d.set_is_black = false;
    std::size_t pos = 40;  // prefix 16, start record 8, bitmap record header 6 and fields 10
    if (out.size() < pos + 2) return unreadable("no bitmap record");
    // The last two bytes are kept out of the coded lines and are not examined. The size test above
    // must come first, or this subtraction could wrap round.
    const std::size_t end = out.size() - 2;
    // Lines still to be filled with a copy of the line before them; it carries over from one turn
    // of the loop to the next.
    unsigned repeats = 0;
    for (unsigned y = 0; y < height; ++y) {
        if (repeats > 0) {
            --repeats;
            d.lines.push_back(d.lines.back());
            continue;
        }
        Line line;
        while (line.size() < n) {
            if (pos >= end) return unreadable("coded lines end early");
            std::uint8_t c = out[pos++];
            if (c == 0x00) {
                // A repeat code is valid only at the start of a line, with a line above it to copy
                // and a count other than 0. The check on d.lines is what makes back() below valid.
                if (!line.empty() || d.lines.empty() || pos >= end || out[pos] == 0) return unreadable("bad repeat code");
                // The current line is the first copy, so one is taken off: 0x00 0x03 fills this
                // line and leaves 2 for the next turns, three copies in all.
                repeats = out[pos++] - 1u;
                line = d.lines.back();
                break;
            }
            std::size_t count = c & 0x7F;
            // Three forms remain: 0x80 0x05 is five bytes of 0xFF, 0x83 0x55 is three bytes of
            // 0x55, and 0x03 is followed by three bytes taken as they are.
            if (c == 0x80) {
                // Leaving the loop here needs no message of its own: the line is still shorter
                // than n, so the length test after the loop refuses it.
                if (pos >= end) break;
                count = out[pos++];
                line.insert(line.end(), count, 0xFF);
            } else if (c > 0x80) {
                if (pos >= end) break;
                line.insert(line.end(), count, out[pos++]);
            } else {
                if (pos + count > end) break;
                line.insert(line.end(), out.begin() + static_cast<long>(pos), out.begin() + static_cast<long>(pos + count));
                pos += count;
            }
            // Only 0x80 followed by 0 can get here with a count of 0; the other codes carry a
            // count of at least 1 in their low bits.
            if (count == 0) return unreadable("empty code");
        }
        if (line.size() != n) return unreadable("a code crosses the line end");
        d.lines.push_back(std::move(line));
    }
    // Repeats left over mean that a repeat code asked for more lines than the picture has.
    if (pos != end || repeats != 0) d.error = "bytes after the last line";
    return d;
}

// A GIF of one image with a minimum code size of 2 and the trailer right
// after it, as any GIF decoder reads it; index 0 is black.
DecodedOutput gif(const Bytes& out, std::uint16_t width, unsigned height) {
    const GifImageData data = gif_image_data(out);
    if (!data.ok) return unreadable(data.error);
    if (data.min_code_size != 2) return unreadable("no minimum code size 2");
    // data.end is the offset just past the block terminator, so the trailer has to be the file's
    // last byte. The size comparison also guards the index after it.
    if (data.end + 1 != out.size() || out[data.end] != 0x3B) return unreadable("no trailer after the data");
    const std::size_t wanted = std::size_t{width} * height;
    // Codes are not recorded, as nothing here reads them. The pixel limit stops a string that runs
    // past the picture from being decoded any further.
    const LzwDecoded lzw = decode_lzw(data.stream, 2, false, wanted);
    if (!lzw.ok) return unreadable(lzw.error);
    if (lzw.pixels.size() != wanted) return unreadable("fewer pixels than the picture has");
    DecodedOutput d;
    const std::size_t n = line_bytes(width);
    for (unsigned y = 0; y < height; ++y) {
        Line line(n, 0);
        for (unsigned x = 0; x < width; ++x) {
            std::uint8_t index = lzw.pixels[std::size_t{y} * width + x];
            // A minimum code size of 2 allows the values 0 to 3, but only 0 and 1 have a meaning
            // here.
            if (index > 1) return unreadable("a colour index outside the table");
            // Black pixels become set bits, which fits the default of set_is_black. Pixel 10 goes
            // to byte 1 with mask 0x20.
            if (index == 0) line[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
        }
        d.lines.push_back(std::move(line));
    }
    return d;
}

// PNG through libspng's own reader: a grayscale image of bit depth 1 with the
// picture's size, its rows as they are (a set bit white).
DecodedOutput png(const Bytes& out, std::uint16_t width, unsigned height) {
    spng_ctx* context = spng_ctx_new(0);
    if (!context) return unreadable("no decoder context");
    DecodedOutput d;
    spng_ihdr ihdr = {};
    std::size_t size = 0;
    // Each later step runs only while result is 0, so the first libspng error is kept until it is
    // reported after the context is freed.
    int result = spng_set_png_buffer(context, out.data(), out.size());
    if (!result) result = spng_get_ihdr(context, &ihdr);
    if (!result && (ihdr.width != width || ihdr.height != height || ihdr.bit_depth != 1 ||
                    ihdr.color_type != SPNG_COLOR_TYPE_GRAYSCALE || ihdr.interlace_method != 0)) {
        // This return leaves before the common spng_ctx_free below, so it has to free the context
        // itself.
        spng_ctx_free(context);
        return unreadable("not a 1-bit grayscale image of the picture's size");
    }
    if (!result) result = spng_decoded_image_size(context, SPNG_FMT_PNG, &size);
    Bytes pixels(size);
    // SPNG_FMT_PNG keeps the file's own pixel format, so the rows stay packed at eight pixels a
    // byte and can be cut up without conversion.
    if (!result) result = spng_decode_image(context, pixels.data(), pixels.size(), SPNG_FMT_PNG, 0);
    spng_ctx_free(context);
    if (result) return unreadable(std::string("libspng: ") + spng_strerror(result));
    const std::size_t n = line_bytes(width);
    if (size != n * height) return unreadable("rows of an unexpected length");
    for (unsigned y = 0; y < height; ++y) d.lines.emplace_back(pixels.begin() + y * n, pixels.begin() + (y + 1) * n);
    d.set_is_black = false;
    return d;
}

}  // namespace

LzwDecoded decode_lzw(const std::vector<std::uint8_t>& stream, unsigned min_code_size, bool keep_codes,
                      std::size_t pixel_limit) {
    LzwDecoded result;
    // The first code width is one bit more than this size, so 11 already gives the 12-bit maximum
    // and a clear code of 2048, inside the table of 4096.
    if (min_code_size < 1 || min_code_size > 11) {
        result.error = "minimum code size " + std::to_string(min_code_size) + " out of range";
        return result;
    }
    // Code c stands for the string of prefix[c] followed by suffix[c]; the
    // pixel values stand for themselves.
    const unsigned clear = 1u << min_code_size;
    // For a minimum code size of 2, clear is 4, end is 5, the first free entry is 6 and codes
    // start at 3 bits.
    const unsigned end = clear + 1;
    std::vector<std::uint16_t> prefix(4096);
    std::vector<std::uint8_t> suffix(4096);
    for (unsigned i = 0; i < clear; ++i) suffix[i] = static_cast<std::uint8_t>(i);
    // Following prefixes yields a string from its last pixel to its first, so it is collected here
    // and then copied out in reverse.
    std::vector<std::uint8_t> backwards;
    backwards.reserve(4096);
    unsigned next = clear + 2;
    unsigned width = min_code_size + 1;
    // -1 means there is no previous string, at the start and after a clear code. The next code
    // must then be a plain pixel and adds no table entry.
    int previous = -1;
    std::size_t bit = 0;
    for (;;) {
        if (bit + width > 8 * stream.size()) {
            result.error = "stream ends without an end code";
            return result;
        }
        unsigned code = 0;
        // Codes are packed from the lowest bit up and may span bytes. At 3 bits, a first byte of
        // 0x8C holds 4, then 1, and its top two bits are the low bits of the third code.
        for (unsigned i = 0; i < width; ++i, ++bit) code |= ((stream[bit >> 3] >> (bit & 7)) & 1u) << i;
        // Recorded before the code is acted on, so clear and end codes are included and next is
        // the table size the code was read against.
        if (keep_codes) result.codes.push_back({code, width, next});
        if (code == clear) {
            // Old entries are left in the arrays. They can't be reached, because codes beyond next
            // are refused and an entry is rewritten before next passes it.
            next = clear + 2;
            width = min_code_size + 1;
            previous = -1;
            continue;
        }
        if (code == end) break;
        if (previous < 0) {
            if (code >= clear) {
                result.error = "first code after a clear is not a pixel: " + std::to_string(code);
                return result;
            }
            result.pixels.push_back(static_cast<std::uint8_t>(code));
            previous = static_cast<int>(code);
            continue;
        }
        // A code one past the table is the previous string and its own first pixel.
        const bool one_past = code == next && next < 4096;
        if (code > next || (code == next && !one_past)) {
            result.error = "code " + std::to_string(code) + " beyond the table of " + std::to_string(next);
            return result;
        }
        backwards.clear();
        // Each entry's prefix is a smaller code than the entry itself, so the walk ends at a pixel
        // value. A code one past the table has no entry yet, so its walk starts from the previous
        // string.
        for (unsigned c = one_past ? static_cast<unsigned>(previous) : code;; c = prefix[c]) {
            backwards.push_back(suffix[c]);
            if (c < clear) break;
        }
        const std::uint8_t first_pixel = backwards.back();
        result.pixels.insert(result.pixels.end(), backwards.rbegin(), backwards.rend());
        // With a minimum code size of 2, the codes 4, 1, 6 take this path: 6 is not in the table
        // yet, so it stands for string 1 plus its own first pixel, and 1 1 is written.
        if (one_past) result.pixels.push_back(first_pixel);
        if (result.pixels.size() > pixel_limit) {
            result.error = "more pixels than the picture has";
            return result;
        }
        // A full table is not an error: decoding goes on with the entries it has until a clear
        // code empties it.
        if (next < 4096) {
            prefix[next] = static_cast<std::uint16_t>(previous);
            suffix[next] = first_pixel;
            ++next;
            // The width grows as soon as the next free entry no longer fits: at 3 bits, filling
            // entry 7 makes next 8, and the following code is read with 4 bits. It stays at 12
            // once the table is full.
            if (next == (1u << width) && width < 12) ++width;
        }
        previous = static_cast<int>(code);
    }
    // A partly used last byte counts as used: three 3-bit codes take 9 bits, so 2 bytes.
    result.bytes_used = (bit + 7) / 8;
    result.ok = true;
    return result;
}

GifImageData gif_image_data(const std::vector<std::uint8_t>& file) {
    GifImageData result;
    // The 6-byte signature and 7-byte screen descriptor; their size is needed before the flags at
    // offset 10 can be read. The signature itself is not compared.
    if (file.size() < 13) {
        result.error = "file too short";
        return result;
    }
    std::size_t at = 13;
    // The low three bits k of the flags give 2 << k colours of 3 bytes: flags 0x80 mean 2 colours,
    // so the image is looked for at offset 19.
    if (file[10] & 0x80) at += 3u * (2u << (file[10] & 7));
    // The 11 bytes are the separator, the 9 bytes of the image descriptor and the minimum code
    // size. An extension block in front of the image is refused, not skipped.
    if (at + 11 > file.size() || file[at] != 0x2C) {
        result.error = "no image separator after the colour table";
        return result;
    }
    const std::uint8_t image_flags = file[at + 9];
    at += 10;
    // A local colour table can move the offset past the end of the file, which is why it is tested
    // again below.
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
        // A sub-block of length 0 is the terminator: 02 44 01 00 adds 44 01 to the stream and
        // leaves the offset just after the 00.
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

bool read_manuscript(const std::vector<std::uint8_t>& file, ManuscriptImage& image, std::string* why) {
    // Returns false so that each failure can be a single return statement; the reason is dropped
    // when the caller passed no string. Fields read before a failure stay in image.
    auto refuse = [why](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    // One form letter and four 16-bit fields; this test covers all the le16 calls below.
    if (file.size() < 9) return refuse("header shorter than 9 bytes");
    image.form = static_cast<char>(file[0]);
    if (image.form != 'B' && image.form != 'R') return refuse("unknown form letter");
    image.x_density = le16(file, 1);
    image.y_density = le16(file, 3);
    image.height = le16(file, 5);
    image.bytes_per_line = le16(file, 7);
    const std::size_t n = image.bytes_per_line;
    image.lines.clear();
    std::size_t at = 9;
    for (unsigned y = 0; y < image.height; ++y) {
        if (image.form == 'B') {
            if (at + n > file.size()) return refuse("data ends in line " + std::to_string(y));
            image.lines.emplace_back(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at + n));
            at += n;
            continue;
        }
        // A run byte: bit 7 the colour (1 black), bits 0-6 the length, 0 for 128.
        Line line(n, 0);
        std::size_t x = 0;
        // The runs of a line must add up to exactly 8 * n pixels, padding included, so a new line
        // starts with a new run byte.
        while (x < 8 * n) {
            if (at >= file.size()) return refuse("data ends in line " + std::to_string(y));
            const std::uint8_t run = file[at++];
            // For n = 2, the bytes 0x84 0x0C are 4 black and 12 white pixels, giving the line F0
            // 00. 0x80 is 128 black pixels and 0x00 is 128 white ones.
            const std::size_t length = (run & 0x7F) ? (run & 0x7F) : 128;
            if (x + length > 8 * n) return refuse("run crosses the end of line " + std::to_string(y));
            // White runs only move x on, because the line starts out all zero.
            if (run & 0x80)
                for (std::size_t i = x; i < x + length; ++i) line[i >> 3] |= static_cast<std::uint8_t>(0x80 >> (i & 7));
            x += length;
        }
        image.lines.push_back(std::move(line));
    }
    if (at != file.size()) return refuse("bytes after the last line");
    return true;
}

DecodedOutput decode_output(const char* extension, std::int16_t option, const ImageInfo& info,
                            const std::vector<std::uint8_t>& out) {
    const std::string e = extension;
    const std::size_t n = line_bytes(info.width);
    if (n == 0 || info.height == 0) return {};
    if (e == "tif") return plain_rows(out, 158, n, info.height);
    if (e == "img") return gem_img(out, n, info.height);
    if (e == "scg" || e == "bit" || e == "rle") return manuscript(out, option, n, info.height);
    if (e == "pcx") return pcx(out, info.height);
    if (e == "wpg") return wpg(out, n, info.height);
    if (e == "gif") return gif(out, info.width, info.height);
    if (e == "png") return png(out, info.width, info.height);
    return {};
}

std::string pixel_mismatch(const char* extension, std::int16_t option, const ImageInfo& info, bool reverse,
                           const std::vector<std::vector<std::uint8_t>>& rows, const std::vector<std::uint8_t>& out) {
    const std::string e = extension;
    const std::size_t n = line_bytes(info.width);
    // Pixels are compared only when there is a row for each line of the picture; otherwise the
    // result is empty, as for a match.
    if (n == 0 || rows.size() != info.height) return "";
    const DecodedOutput d = decode_output(extension, option, info, out);
    if (!d.error.empty()) return e + " output unreadable: " + d.error;
    if (d.lines.size() != info.height) return "";  // a format without a decoder here
    for (unsigned y = 0; y < info.height; ++y) {
        const Line& got = d.lines[y];
        const std::vector<std::uint8_t>& given = rows[y];
        // Lines may be longer than n, as PCX lines can be. The loop below stops at the picture's
        // width, so padding bits are not compared.
        if (got.size() < n || given.size() < n) return e + " line too short";
        for (unsigned x = 0; x < info.width; ++x) {
            const unsigned shift = 7 - (x & 7);
            bool set_in_input = (given[x >> 3] >> shift) & 1;
            // A set bit is white in an ART picture and black in the others.
            bool black = info.is_art ? !set_in_input : set_in_input;
            if (reverse) black = !black;
            bool set_in_output = (got[x >> 3] >> shift) & 1;
            // For a set bit of an ART picture without reverse, black is false; in PCX output,
            // where set_is_black is false too, the two are equal and the output bit must be set.
            if (set_in_output != (black == d.set_is_black))
                return e + " pixel (" + std::to_string(x) + "," + std::to_string(y) + ") differs from the input";
        }
    }
    return "";
}
