// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Writes the sample pictures of samples/, one of every input kind, each with
// a border, a drawn figure and lettering:
//   sample_plain.art   ART, uncompressed (00 00), 229 x 101
//   sample_packed.art  ART, run-length coded (FF FF) at 150 x 150 per inch
//   sample_bare.mac    MacPaint without a MacBinary header
//   sample_macbin.mac  MacPaint inside a MacBinary header
//   sample_page.pub    First Publisher page beginning AA AA
// Usage: make_samples DIRECTORY
#include <cstdio>
#include <cstring>
#include <string>

#include "support/fixtures.h"

namespace {

// A 5 x 7 font for the letters the samples draw; '#' is ink. A letter
// without a glyph fails the generator.
struct Glyph {
    // Compared exactly by glyph_for, so only the capitals listed in the table can be drawn. Each
    // row string must hold at least 5 characters, because draw_text reads columns 0 to 4 without
    // checking for the end.
    char letter;
    const char* rows[7];
};

constexpr Glyph font[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ### "}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {' ', {"     ", "     ", "     ", "     ", "     ", "     ", "     "}},
};

const Glyph* glyph_for(char c) {
    for (const Glyph& g : font)
        if (g.letter == c) return &g;
    return nullptr;
}

// False, with a message, when a letter of `text` has no glyph.
bool draw_text(Bitmap& b, int x0, int y0, int scale, const char* text) {
    for (int i = 0; text[i]; ++i) {
        const Glyph* g = glyph_for(text[i]);
        if (!g) {
            std::fprintf(stderr, "make_samples: the font has no '%c' for \"%s\"\n", text[i], text);
            return false;
        }
        for (int gy = 0; gy < 7; ++gy)
            for (int gx = 0; gx < 5; ++gx)
                if (g->rows[gy][gx] == '#')
                    for (int sy = 0; sy < scale; ++sy)
                        for (int sx = 0; sx < scale; ++sx) {
                            int x = x0 + (i * 6 + gx) * scale + sx, y = y0 + gy * scale + sy;
                            if (x >= 0 && y >= 0 && x < b.width && y < b.height) b.at(x, y) = 1;
                        }
    }
    return true;
}

void draw_border(Bitmap& b, int thickness) {
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (x < thickness || y < thickness || x >= b.width - thickness || y >= b.height - thickness)
                b.at(x, y) = 1;
}

// A smiling face: a ring, two eyes and a mouth.
void draw_face(Bitmap& b, int cx, int cy, int r) {
    // The scanned box is 2 pixels wider than the radius on each side; ring, eyes and mouth all
    // fall inside it, and pixels beyond the picture are skipped below.
    for (int y = cy - r - 2; y <= cy + r + 2; ++y)
        for (int x = cx - r - 2; x <= cx + r + 2; ++x) {
            if (x < 0 || y < 0 || x >= b.width || y >= b.height) continue;
            int dx = x - cx, dy = y - cy, d2 = dx * dx + dy * dy;
            // Stroke width grows with the radius: 42 gives 42 / 12 + 1 = 4, and 200 gives 17. The
            // added 1 keeps a small face from losing its lines.
            int w = r / 12 + 1;
            // Squared distances are compared, so no square root is needed. With r = 42 and w = 4
            // the ring covers distances 38 to 42 from the centre.
            bool ring = d2 <= r * r && d2 >= (r - w) * (r - w);
            // Eye offsets and eye radius, also scaled from r: for 42 they are 16 across, 14 up and
            // a radius of 6.
            int ex = r * 2 / 5, ey = r / 3, er = r / 8 + 1;
            bool eye = (dx - ex) * (dx - ex) + (dy + ey) * (dy + ey) <= er * er ||
                       (dx + ex) * (dx + ex) + (dy + ey) * (dy + ey) <= er * er;
            int mr = r * 3 / 5;
            // The mouth is the lower part of a smaller ring. y grows downwards, so dy > r / 6
            // keeps only what lies below the centre; for r = 42 that is dy above 7, at distances
            // 21 to 25.
            bool mouth = dy > r / 6 && d2 <= mr * mr && d2 >= (mr - w) * (mr - w);
            if (ring || eye || mouth) b.at(x, y) = 1;
        }
}

// A picture, and whether all its lettering could be drawn.
struct Drawn {
    Bitmap picture;
    bool complete;
};

Drawn art_picture(int width, int height, const char* text) {
    Bitmap b(width, height);
    draw_border(b, 2);
    draw_face(b, height / 2, height / 2, height / 2 - 8);
    const bool complete = draw_text(b, height, height / 2 - 7, 2, text);
    return {b, complete};
}

Drawn page_picture(const char* text) {
    Bitmap b(576, 720);
    draw_border(b, 6);
    bool complete = draw_text(b, 60, 60, 6, text);
    draw_face(b, 288, 400, 200);
    complete &= draw_text(b, 100, 660, 4, "PIXSHIFT");
    return {b, complete};
}

// Returns true only when every byte was accepted and the close succeeded. The directory must
// already exist, since fopen creates none.
bool save(const std::string& path, const Bytes& data) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // The close comes first in the expression so that the file is closed after a short write too.
    // Buffered bytes may reach the disk only here, so its result counts as well.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_samples DIRECTORY\n");
        return 2;
    }
    std::string dir = argv[1];
    const Drawn plain = art_picture(229, 101, "PLAIN ART");
    const Drawn packed = art_picture(300, 120, "PACKED ART");
    const Drawn bare = page_picture("MACPAINT");
    const Drawn macbin = page_picture("MACBINARY");
    const Drawn page = page_picture("PUB PAGE");
    for (const Drawn* d : {&plain, &packed, &bare, &macbin, &page})
        if (!d->complete) return 1;
    bool ok = save(dir + "/sample_plain.art", art_plain(plain.picture));
    ok &= save(dir + "/sample_packed.art", art_packed(packed.picture, 150, 150));
    ok &= save(dir + "/sample_bare.mac", macpaint(bare.picture, false));
    ok &= save(dir + "/sample_macbin.mac", macpaint(macbin.picture, true));
    ok &= save(dir + "/sample_page.pub", pub_page(page.picture));
    if (!ok) {
        std::perror("make_samples");
        return 1;
    }
    return 0;
}
