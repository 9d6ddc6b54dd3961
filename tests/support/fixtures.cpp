// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

#include "support/fixtures.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>

// Builds input pictures in memory and reads portable bitmaps back, so that no picture has to be
// kept on disk. The makers fill a Bitmap with one byte a pixel; pack_row turns a line of it into
// bits in the polarity a format wants, and packbits run-length codes that line where the format
// asks for it. The format functions put their headers in front of the lines. In the other
// direction PnmCursor walks the text of a PNM file for parse_pnm_as_bitmap. Nothing is shared
// between calls, so equal arguments give equal bytes.
Bitmap make_test_picture(int width, int height) {
    Bitmap b(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool border = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
            bool diagonal = height > 0 && std::abs(x * height - y * width) < std::max(width, height);
            bool box = x > width / 2 && x < width * 3 / 4 && y > height / 4 && y < height / 2;
            b.at(x, y) = (border || diagonal || box) ? 1 : 0;
        }
    }
    return b;
}

Bitmap make_noise(int width, int height, std::uint32_t seed) {
    Bitmap b(width, height);
    // A xorshift state of 0 would stay 0 and give a white picture, so seed 0 becomes 1 and yields
    // the same noise as seed 1.
    std::uint32_t s = seed ? seed : 1;
    for (auto& p : b.black) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        p = (s >> 7) & 1;
    }
    return b;
}

Bitmap make_solid(int width, int height, bool black) {
    Bitmap b(width, height);
    std::fill(b.black.begin(), b.black.end(), black ? 1 : 0);
    return b;
}

Bitmap inverted(const Bitmap& b) {
    Bitmap r = b;
    for (auto& p : r.black) p = p ? 0 : 1;
    return r;
}

// Copies only the overlap of both sizes; the rest stays white because a new Bitmap is filled with
// 0.
Bitmap resized(const Bitmap& b, int width, int height) {
    Bitmap r(width, height);
    for (int y = 0; y < std::min(height, b.height); ++y)
        for (int x = 0; x < std::min(width, b.width); ++x) r.at(x, y) = b.at(x, y);
    return r;
}

// Codes greedily: two or more equal bytes become a run, anything else a literal stretch, each at
// most 128 bytes long. {5,5,5,7,8} becomes 254,5 and then 1,7,8. An empty row gives no bytes.
Bytes packbits(const Bytes& row) {
    Bytes out;
    size_t i = 0;
    while (i < row.size()) {
        size_t run = 1;
        while (i + run < row.size() && row[i + run] == row[i] && run < 128) ++run;
        if (run >= 2) {
            // The count byte is the run's negative length plus one, modulo 256: 2 gives 255 and
            // 128 gives 129, so the value 128 is never written.
            out.push_back(static_cast<std::uint8_t>(257 - run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        size_t start = i;
        size_t n = 0;
        while (i < row.size() && n < 128) {
            // Stops before a pair so that the next round codes it as a run. This cannot happen on
            // the first byte, since a run of 1 means its neighbour differs; n is therefore at
            // least 1 below.
            if (i + 1 < row.size() && row[i + 1] == row[i]) break;
            ++i;
            ++n;
        }
        out.push_back(static_cast<std::uint8_t>(n - 1));
        out.insert(out.end(), row.begin() + start, row.begin() + start + n);
    }
    return out;
}

Bytes pack_row(const Bitmap& b, int y, bool set_is_black, int pad_bit) {
    int n = (b.width + 7) / 8;
    Bytes row(n, 0);
    for (int x = 0; x < n * 8; ++x) {
        // A pixel sets its bit when its colour agrees with the polarity. Width 10 takes 2 bytes,
        // and x = 10 to 15 get pad_bit.
        int bit = x < b.width ? ((b.at(x, y) != 0) == set_is_black ? 1 : 0) : pad_bit;
        if (bit) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    return row;
}

// Low byte first; bits above the sixteenth are dropped.
static void put16le(Bytes& out, unsigned v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

Bytes art_plain(const Bitmap& b, bool junk_padding) {
    Bytes out = {0, 0};
    put16le(out, b.width);
    put16le(out, 0);
    put16le(out, b.height);
    int pad = junk_padding ? 0 : 1;  // a set bit is white in ART lines
    for (int y = 0; y < b.height; ++y) {
        Bytes row = pack_row(b, y, false, pad);
        // The evening-out comes after packing: width 20 packs to 3 bytes and is stored as 4.
        if (row.size() % 2) row.push_back(junk_padding ? 0x00 : 0xFF);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

Bytes art_left_edge(const Bitmap& b, std::uint16_t left, std::uint16_t top) {
    Bytes edges;
    // The four words fill exactly the 8 header bytes of art_plain, which the copy below
    // overwrites. Left 8, top 4 and a 100 x 50 picture give 8, 108, 4, 54.
    for (int edge : {int{left}, left + b.width, int{top}, top + b.height}) put16le(edges, static_cast<unsigned>(edge));
    Bytes out = art_plain(b);
    std::copy(edges.begin(), edges.end(), out.begin());
    return out;
}

Bytes art_packed(const Bitmap& b, std::uint16_t x_density, std::uint16_t y_density) {
    Bytes out = {0xFF, 0xFF};
    put16le(out, x_density);
    put16le(out, y_density);
    put16le(out, b.width);
    put16le(out, b.height);
    put16le(out, 0);
    for (int y = 0; y < b.height; ++y) {
        // The reader's width is rounded up to whole bytes: pad with white.
        Bytes coded = packbits(pack_row(b, y, false, 1));
        out.insert(out.end(), coded.begin(), coded.end());
    }
    return out;
}

static Bytes macpaint_body(const Bitmap& b) {
    Bitmap page = resized(b, 576, 720);
    Bytes out(512, 0);
    out[3] = 2;  // version
    for (int i = 4; i < 4 + 38 * 8; ++i) out[i] = (i % 3) ? 0x55 : 0xAA;  // patterns
    for (int y = 0; y < 720; ++y) {
        // Every line is coded by itself, so no run crosses from one line to the next.
        Bytes coded = packbits(pack_row(page, y, true, 0));
        out.insert(out.end(), coded.begin(), coded.end());
    }
    return out;
}

Bytes macpaint(const Bitmap& b, bool with_macbinary) {
    Bytes body = macpaint_body(b);
    if (!with_macbinary) return body;
    Bytes header(128, 0);
    const char* name = "Test Picture";
    header[1] = static_cast<std::uint8_t>(std::strlen(name));
    std::memcpy(&header[2], name, std::strlen(name));
    std::memcpy(&header[65], "PNTGMPNT", 8);
    // Taken before the padding to 128 bytes, so the big-endian length counts the picture data
    // alone.
    std::uint32_t d = static_cast<std::uint32_t>(body.size());
    header[83] = d >> 24;
    header[84] = (d >> 16) & 0xFF;
    header[85] = (d >> 8) & 0xFF;
    header[86] = d & 0xFF;
    header.insert(header.end(), body.begin(), body.end());
    while (header.size() % 128) header.push_back(0);
    return header;
}

Bytes pub_page(const Bitmap& b) {
    Bitmap page = resized(b, 576, 720);
    Bytes out(1571, 0);
    out[0] = 0xAA;
    out[1] = 0xAA;
    for (size_t i = 2; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(i * 7);
    for (int y = 0; y < 720; ++y) {
        Bytes coded = packbits(pack_row(page, y, true, 0));
        out.insert(out.end(), coded.begin(), coded.end());
    }
    return out;
}

std::string to_pbm(const Bitmap& b) {
    std::string out = "P4\n" + std::to_string(b.width) + " " + std::to_string(b.height) + "\n";
    for (int y = 0; y < b.height; ++y) {
        Bytes row = pack_row(b, y, true, 0);
        out.append(row.begin(), row.end());
    }
    return out;
}

namespace {

// Holds a reference, so the string must outlive the cursor.
struct PnmCursor {
    const std::string& s;
    size_t i = 0;
    void skip_space() {
        while (i < s.size()) {
            if (s[i] == '#') {
                while (i < s.size() && s[i] != '\n') ++i;
            } else if (std::isspace(static_cast<unsigned char>(s[i]))) {
                ++i;
            } else {
                break;
            }
        }
    }
    // Leaves the cursor right behind the last digit. A sign or any other non-digit gives false.
    bool number(long& v) {
        skip_space();
        if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        v = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) v = v * 10 + (s[i++] - '0');
        return true;
    }
};

}  // namespace

bool parse_pnm_as_bitmap(const std::string& data, Bitmap& out) {
    if (data.size() < 2 || data[0] != 'P') return false;
    char kind = data[1];
    PnmCursor c{data, 2};
    long w, h, maxval = 1;
    if (!c.number(w) || !c.number(h)) return false;
    if (kind != '1' && kind != '4' && !c.number(maxval)) return false;
    if (w < 0 || h < 0 || maxval <= 0) return false;
    // Replaces the caller's bitmap before the pixels are read, so a false return further down can
    // leave it partly filled.
    out = Bitmap(static_cast<int>(w), static_cast<int>(h));
    bool binary = kind >= '4';
    // Not skip_space(): the first pixel bytes may themselves have the value of a blank.
    if (binary) ++c.i;  // the single whitespace byte after the header
    int channels = (kind == '3' || kind == '6') ? 3 : 1;
    int bytes_per_sample = maxval > 255 ? 2 : 1;
    for (long y = 0; y < h; ++y) {
        for (long x = 0; x < w; ++x) {
            bool black;
            if (kind == '4') {
                size_t at = c.i + static_cast<size_t>(y) * ((w + 7) / 8) + x / 8;
                if (at >= data.size()) return false;
                black = (static_cast<unsigned char>(data[at]) >> (7 - x % 8)) & 1;
            } else if (kind == '1') {
                // The digits of P1 may stand without blanks between them, so number() would
                // swallow several pixels at once.
                c.skip_space();
                if (c.i >= data.size()) return false;
                black = data[c.i++] == '1';
            } else {
                long sum = 0;
                for (int ch = 0; ch < channels; ++ch) {
                    long v = 0;
                    if (binary) {
                        if (c.i + bytes_per_sample > data.size()) return false;
                        v = static_cast<unsigned char>(data[c.i++]);
                        if (bytes_per_sample == 2) v = v * 256 + static_cast<unsigned char>(data[c.i++]);
                    } else if (!c.number(v)) {
                        return false;
                    }
                    sum += v;
                }
                // Doubling avoids halving an odd maximum: of 255, 127 is black (254 < 255) and 128
                // is white. For colour the three samples are summed against three times the
                // maximum.
                black = sum * 2 < maxval * channels;
            }
            out.at(static_cast<int>(x), static_cast<int>(y)) = black ? 1 : 0;
        }
    }
    return true;
}

bool parse_pbm(const std::string& data, Bitmap& out) {
    if (data.size() < 2 || data[0] != 'P' || (data[1] != '1' && data[1] != '4')) return false;
    return parse_pnm_as_bitmap(data, out);
}

// A word that does not start as a hexadecimal number makes std::stoul throw; of a value above FF
// only the low byte is kept.
Bytes hex_bytes(const std::string& text) {
    std::istringstream in(text);
    Bytes out;
    std::string byte;
    while (in >> byte) out.push_back(static_cast<std::uint8_t>(std::stoul(byte, nullptr, 16)));
    return out;
}
