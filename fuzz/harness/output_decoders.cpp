/*
 * Turns a finished output file back into rows of bits and compares them, pixel by pixel, with the
 * scan lines given to the writer. pixel_mismatch picks a decoder by extension and option number;
 * the decoder returns a Decoded holding one line per picture row, or an error text as soon as the
 * bytes break its format. The height comes from the caller, and in the run-coded formats the data
 * must end exactly where the last line does. Bits beyond the picture's width are decoded but not
 * compared.
 */
#include "output_decoders.h"

#include <cstring>

namespace {

using Line = std::vector<std::uint8_t>;

// The decoded lines of a file, eight pixels a byte, leftmost in bit 7, and
// what a set bit means in them.
struct Decoded {
    // When error stays empty there is one line for every row of the picture, which lets
    // pixel_mismatch index them by y.
    std::vector<Line> lines;
    // pcx and wpg clear this, since a set bit means white in their files. pixel_mismatch allows
    // for it, so these decoders keep the bits as stored.
    bool set_is_black = true;
    std::string error;  // the file could not be read as its format
};

// Rounds up to whole bytes: 9 pixels give 16 >> 3 = 2. The sum is cut to 16 bits before the shift,
// so widths from 65529 up give 0, as width 0 does, and pixel_mismatch then compares nothing.
std::size_t line_bytes(std::uint16_t width) { return static_cast<std::uint16_t>(width + 7) >> 3; }

std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Rows of `n` bytes stored one after another from `start`.
Decoded plain_rows(const std::vector<std::uint8_t>& out, std::size_t start, std::size_t n, unsigned height) {
    Decoded d;
    for (unsigned y = 0; y < height; ++y) {
        std::size_t at = start + y * n;
        // Tested before the iterators are formed, because an iterator past the end is undefined.
        // Bytes after the last row are no error here, unlike in the run-coded decoders.
        if (at + n > out.size()) {
            d.error = "data ends early";
            return d;
        }
        d.lines.emplace_back(out.begin() + static_cast<long>(at), out.begin() + static_cast<long>(at + n));
    }
    return d;
}

// Reads items of 80, a count and that many literal bytes, the one item kind it accepts: 80 03 FF
// 00 FF gives three bytes. A line may take several items.
Decoded gem_img(const std::vector<std::uint8_t>& out, std::size_t n, unsigned height) {
    Decoded d;
    std::size_t pos = 16;
    for (unsigned y = 0; y < height; ++y) {
        Line line;
        while (line.size() < n) {
            if (pos + 2 > out.size() || out[pos] != 0x80) {
                d.error = "not a bit string item";
                return d;
            }
            std::size_t count = out[pos + 1];
            pos += 2;
            // With n = 29 and 20 bytes already in the line, a count of 9 fits and 10 is refused. A
            // zero count is refused because it would add nothing.
            if (count == 0 || line.size() + count > n || pos + count > out.size()) {
                d.error = "bit string crosses the line end";
                return d;
            }
            line.insert(line.end(), out.begin() + static_cast<long>(pos), out.begin() + static_cast<long>(pos + count));
            pos += count;
        }
        d.lines.push_back(std::move(line));
    }
    if (pos != out.size()) d.error = "bytes after the last line";
    return d;
}

// Each byte is a run, with the colour in bit 7 and the length in the low seven bits: 83 is three
// set pixels. Runs must cover 8 * n pixels, so the padding after the width is coded too.
Decoded manuscript_runs(const std::vector<std::uint8_t>& out, std::size_t n, unsigned height) {
    Decoded d;
    std::size_t pos = 9;
    for (unsigned y = 0; y < height; ++y) {
        Line line(n, 0);
        std::size_t x = 0;
        while (x < 8 * n) {
            if (pos >= out.size()) {
                d.error = "runs end early";
                return d;
            }
            std::uint8_t run = out[pos++];
            // A length of 0 stands for 128, so every run moves x forward.
            std::size_t length = run & 0x7F ? run & 0x7F : 128;
            if (x + length > 8 * n) {
                d.error = "run crosses the line end";
                return d;
            }
            // Clear runs write nothing, as the line starts zeroed. Pixel 10 is byte 1 with the
            // mask 0x80 >> 2 = 0x20.
            if (run & 0x80)
                for (std::size_t i = x; i < x + length; ++i) line[i >> 3] |= static_cast<std::uint8_t>(0x80 >> (i & 7));
            x += length;
        }
        d.lines.push_back(std::move(line));
    }
    if (pos != out.size()) d.error = "bytes after the last line";
    return d;
}

Decoded pcx(const std::vector<std::uint8_t>& out, unsigned height) {
    Decoded d;
    d.set_is_black = false;
    // The line length is taken from the file and may exceed what the width needs; pixel_mismatch
    // refuses a shorter one.
    const std::size_t per_line = le16(out, 66);
    std::size_t pos = 128;
    for (unsigned y = 0; y < height; ++y) {
        Line line;
        while (line.size() < per_line) {
            if (pos >= out.size()) {
                d.error = "data ends early";
                return d;
            }
            std::uint8_t b = out[pos++];
            std::size_t count = 1;
            // Both top bits set mark a run, its count in the low six bits: C3 FF gives three FF. A
            // single C5 must therefore be written as C1 C5.
            if ((b & 0xC0) == 0xC0) {
                count = b & 0x3F;
                if (pos >= out.size() || count == 0) {
                    d.error = "bad run";
                    return d;
                }
                b = out[pos++];
            }
            if (line.size() + count > per_line) {
                d.error = "run crosses the line end";
                return d;
            }
            line.insert(line.end(), count, b);
        }
        d.lines.push_back(std::move(line));
    }
    if (pos != out.size()) d.error = "bytes after the last line";
    return d;
}

Decoded wpg(const std::vector<std::uint8_t>& out, std::size_t n, unsigned height) {
    Decoded d;
    d.set_is_black = false;
    // The file's last two bytes stay outside the coded data, hence `end` below.
    std::size_t pos = 40;  // prefix 16, start record 8, bitmap record header 6 and fields 10
    const std::size_t end = out.size() - 2;
    unsigned repeats = 0;
    for (unsigned y = 0; y < height; ++y) {
        // Lines still owed by an earlier repeat code take no input.
        if (repeats > 0) {
            --repeats;
            d.lines.push_back(d.lines.back());
            continue;
        }
        Line line;
        while (line.size() < n) {
            if (pos >= end) {
                d.error = "coded lines end early";
                return d;
            }
            std::uint8_t c = out[pos++];
            if (c == 0x00) {
                // A repeat code is accepted only at the start of a line, with an earlier line to
                // copy and a count above 0.
                if (!line.empty() || d.lines.empty() || pos >= end || out[pos] == 0) {
                    d.error = "bad repeat code";
                    return d;
                }
                // The code also fills the current row, so one fewer is owed: 00 03 covers this row
                // and the next two.
                repeats = out[pos++] - 1u;
                line = d.lines.back();
                break;
            }
            // Codes 01 to 7F copy that many bytes, 80 is followed by a count of FF bytes, and 81
            // to FF repeat the next byte: 83 55 gives three 55.
            std::size_t count = c & 0x7F;
            if (c == 0x80) {
                // Running out of data inside a code leaves the line short, which the length test
                // after the loop reports.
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
            if (count == 0) {
                d.error = "empty code";
                return d;
            }
        }
        // Codes are expanded in full before this test, so it catches lines that are too long as
        // well as too short.
        if (line.size() != n) {
            d.error = "a code crosses the line end";
            return d;
        }
        d.lines.push_back(std::move(line));
    }
    // Repeats left over mean that a repeat code promised more rows than the picture has.
    if (pos != end || repeats != 0) d.error = "bytes after the last line";
    return d;
}

// The LZW code stream of a GIF with a minimum code size of 2, as any GIF
// decoder reads it.
Decoded gif(const std::vector<std::uint8_t>& out, std::uint16_t width, unsigned height) {
    Decoded d;
    d.set_is_black = true;  // decoded below as 1 for index 0, black
    if (out.size() < 31 || out[29] != 2) {
        d.error = "no minimum code size 2";
        return d;
    }
    // Codes may straddle sub-block borders, so the blocks are joined before any code is read.
    std::vector<std::uint8_t> stream;
    std::size_t pos = 30;
    for (;;) {
        if (pos >= out.size()) {
            d.error = "sub-blocks run past the end";
            return d;
        }
        std::size_t count = out[pos++];
        if (count == 0) break;
        if (pos + count > out.size()) {
            d.error = "sub-block past the end";
            return d;
        }
        stream.insert(stream.end(), out.begin() + static_cast<long>(pos), out.begin() + static_cast<long>(pos + count));
        pos += count;
    }
    if (pos + 1 != out.size() || out[pos] != 0x3B) {
        d.error = "no trailer after the data";
        return d;
    }
    // With a minimum code size of 2, codes 0 to 3 are single pixels, 4 clears and 5 ends. Strings
    // start at 6, and codes start 3 bits wide.
    const unsigned clear = 4, end_code = 5;
    std::vector<std::uint16_t> prefix(4096);
    std::vector<std::uint8_t> suffix(4096), first(4096);
    for (unsigned i = 0; i < clear; ++i) suffix[i] = first[i] = static_cast<std::uint8_t>(i);
    unsigned next = clear + 2, size = 3;
    int previous = -1;
    std::size_t bit = 0;
    const std::size_t wanted = std::size_t{width} * height;
    std::vector<std::uint8_t> pixels;
    pixels.reserve(wanted);
    std::uint8_t string[4096];
    for (;;) {
        if (bit + size > 8 * stream.size()) {
            d.error = "code stream ends without an end code";
            return d;
        }
        unsigned code = 0;
        // Codes are packed from the lowest bit up: a first byte of 44 holds 4 (clear) in its low
        // three bits, then 0 in the next three.
        for (unsigned i = 0; i < size; ++i, ++bit) code |= ((stream[bit >> 3] >> (bit & 7)) & 1u) << i;
        if (code == clear) {
            next = clear + 2;
            size = 3;
            previous = -1;
            continue;
        }
        if (code == end_code) break;
        unsigned length = 0;
        unsigned walk;
        if (previous < 0) {
            if (code >= clear) {
                d.error = "a string code right after a clear code";
                return d;
            }
            walk = code;
        } else if (code < next) {
            walk = code;
        } else if (code == next && next < 4096) {
            // The code names the entry about to be made. After code 1, a 6 while next is 6 means 1
            // 1: string[0] holds the extra pixel, and the walk from 1 supplies the other.
            string[length++] = first[previous];  // the string of `previous` and its own first pixel
            walk = static_cast<unsigned>(previous);
        } else {
            d.error = "a code not yet defined";
            return d;
        }
        std::size_t tail = length;
        // Each prefix is an older, smaller code, so the walk comes down to a single pixel and
        // stops there.
        for (; walk >= clear + 2 || walk < clear; walk = prefix[walk]) {
            if (length >= sizeof string) {
                d.error = "string too long";
                return d;
            }
            string[length++] = suffix[walk];
            if (walk < clear) break;
        }
        // string[tail..length) holds the walked string backwards; string[0..tail) its extra last pixel.
        for (std::size_t i = length; i > tail; --i) pixels.push_back(string[i - 1]);
        for (std::size_t i = 0; i < tail; ++i) pixels.push_back(string[i]);
        // The first code after a clear adds no entry, having no previous string to extend; a full
        // table adds none either.
        if (previous >= 0 && next < 4096) {
            prefix[next] = static_cast<std::uint16_t>(previous);
            // When code equals next, its own first pixel is not recorded yet, but it is the same
            // as that of the previous string.
            suffix[next] = first[code == next ? previous : code];
            first[next] = first[previous];
            ++next;
            // The width grows as soon as the next free code needs it: once 7 is defined, next is 8
            // and codes take 4 bits. It stays at 12 after that.
            if (next == (1u << size) && size < 12) ++size;
        }
        if (previous < 0) first[code] = static_cast<std::uint8_t>(code);
        previous = static_cast<int>(code);
        // Checked after each code, so a stream that runs on is stopped within one string of the
        // picture's size.
        if (pixels.size() > wanted) {
            d.error = "more pixels than the picture has";
            return d;
        }
    }
    if (pixels.size() != wanted) {
        d.error = "fewer pixels than the picture has";
        return d;
    }
    const std::size_t n = line_bytes(width);
    for (unsigned y = 0; y < height; ++y) {
        Line line(n, 0);
        for (unsigned x = 0; x < width; ++x) {
            std::uint8_t index = pixels[std::size_t{y} * width + x];
            if (index > 1) {
                d.error = "a colour index outside the table";
                return d;
            }
            if (index == 0) line[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
        }
        d.lines.push_back(std::move(line));
    }
    return d;
}

}  // namespace

std::string pixel_mismatch(const char* extension, std::int16_t option, const ImageInfo& info, bool reverse,
                           const std::vector<std::vector<std::uint8_t>>& rows, const std::vector<std::uint8_t>& out) {
    const std::string e = extension;
    const std::size_t n = line_bytes(info.width);
    // Without a full set of input rows there is nothing to compare, and that counts as no
    // mismatch.
    if (n == 0 || rows.size() != info.height) return "";
    Decoded d;
    if (e == "tif") d = plain_rows(out, 158, n, info.height);
    else if (e == "img") d = gem_img(out, n, info.height);
    else if (option == 0 && (e == "scg" || e == "bit" || e == "rle")) d = plain_rows(out, 9, n, info.height);
    else if (e == "scg" || e == "bit" || e == "rle") d = manuscript_runs(out, n, info.height);
    else if (e == "pcx") d = pcx(out, info.height);
    else if (e == "wpg") d = info.height ? wpg(out, n, info.height) : Decoded{};
    else if (e == "gif") d = info.height ? gif(out, info.width, info.height) : Decoded{};
    else return "";
    if (!d.error.empty()) return e + " output unreadable: " + d.error;
    for (unsigned y = 0; y < info.height; ++y) {
        const Line& got = d.lines[y];
        const std::vector<std::uint8_t>& given = rows[y];
        if (got.size() < n || given.size() < n) return e + " line too short";
        for (unsigned x = 0; x < info.width; ++x) {
            const unsigned shift = 7 - (x & 7);
            bool set_in_input = (given[x >> 3] >> shift) & 1;
            // A set input bit is white in ART pictures and black in the others. For plain ART
            // written as PCX, where set is white too, the output bit must equal the input bit.
            bool black = info.is_art ? !set_in_input : set_in_input;
            if (reverse) black = !black;
            bool set_in_output = (got[x >> 3] >> shift) & 1;
            if (set_in_output != (black == d.set_is_black))
                return e + " pixel (" + std::to_string(x) + "," + std::to_string(y) + ") differs from the input";
        }
    }
    return "";
}
