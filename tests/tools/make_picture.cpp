// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// make_picture KIND PATTERN WIDTH HEIGHT SEED FILE: the generated inputs of
// tests/compare_builds.sh.
//   KIND: plain, packed (densities 100 x 50), leftedge (left edge 40, top
//         edge 9), mac, macbin or pub
//   PATTERN: noise, or figure (border, diagonal and box)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/fixtures.h"

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: make_picture KIND PATTERN WIDTH HEIGHT SEED FILE\n");
        return 2;
    }
    const std::string kind = argv[1], pattern = argv[2];
    const int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
    const auto seed = static_cast<std::uint32_t>(std::strtoul(argv[5], nullptr, 10));
    const Bitmap picture = pattern == "noise" ? make_noise(width, height, seed) : make_test_picture(width, height);
    Bytes data;
    if (kind == "plain") data = art_plain(picture);
    else if (kind == "packed") data = art_packed(picture, 100, 50);
    else if (kind == "leftedge") data = art_left_edge(picture, 40, 9);
    else if (kind == "mac") data = macpaint(picture, false);
    else if (kind == "macbin") data = macpaint(picture, true);
    else if (kind == "pub") data = pub_page(picture);
    else return 2;
    std::FILE* f = std::fopen(argv[6], "wb");
    if (!f) return 1;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok ? 0 : 1;
}
