// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The PNG writer's deflate window and memory level, sized to the picture:
// the window always holds the picture's data, so the deflate data are those
// of zlib's 32 KiB window at the same memory level. Real decoders read the
// files in the writers' decoder table (formats_e2e_test.cpp), pngcheck in
// tests/e2e/png_test.cpp.
#include <zlib.h>

#include <cstring>

#include "support/support.h"
#include "support/writer_harness.h"
#include "writers/png_stream.h"

namespace {

const Writer PNG = writer_of(FORMAT_PNG);
constexpr std::uint64_t LOOKAHEAD = 262;  // zlib's MIN_LOOKAHEAD

std::uint32_t be32(const Bytes& b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// The zlib stream of a PNG file: its IDAT chunks' data, back to back.
Bytes zlib_stream(const Bytes& file) {
    Bytes stream;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = be32(file, at);
        if (std::memcmp(&file[at + 4], "IDAT", 4) == 0)
            stream.insert(stream.end(), file.begin() + at + 8, file.begin() + at + 8 + length);
        at += 12 + length;
    }
    return stream;
}

// The stream as zlib's deflate makes it with the 32 KiB window, from the
// data `stream` inflates to.
Bytes plain_window_stream(const Bytes& stream, std::uint64_t data_bytes, int level, int memory_level) {
    Bytes data(data_bytes);
    uLongf inflated = static_cast<uLongf>(data_bytes);
    EXPECT_EQ(uncompress(data.data(), &inflated, stream.data(), static_cast<uLong>(stream.size())), Z_OK);
    EXPECT_EQ(inflated, data_bytes);
    z_stream z = {};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, png::PLAIN_WINDOW_BITS, memory_level, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes out(deflateBound(&z, static_cast<uLong>(data_bytes)));
    z.next_in = data.data();
    z.avail_in = static_cast<uInt>(data_bytes);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST(PngDeflateSizes, TheWindowNeverFallsShortOfTheDataAndBlocksNeverEndEarly) {
    for (std::uint64_t data = 1; data <= 70000; ++data) {
        const png::DeflateSizes sizes = png::deflate_sizes(data);
        ASSERT_TRUE(sizes.window_bits == png::PLAIN_WINDOW_BITS ||
                    (std::uint64_t{1} << sizes.window_bits) >= data + LOOKAHEAD)
            << data;
        ASSERT_GE(sizes.window_bits, 9) << data;
        ASSERT_TRUE(sizes.memory_level == png::PLAIN_MEMORY_LEVEL ||
                    (std::uint64_t{1} << (sizes.memory_level + 6)) >= data + 2)
            << data;
        ASSERT_GE(sizes.memory_level, 1) << data;
    }
    // Only pictures too large for any smaller window get the plain sizes.
    EXPECT_EQ(png::deflate_sizes((1u << 14) - LOOKAHEAD).window_bits, 14);
    EXPECT_EQ(png::deflate_sizes((1u << 14) - LOOKAHEAD + 1).window_bits, 15);
    EXPECT_EQ(png::deflate_sizes(16000ull * 2001).window_bits, 15);
    EXPECT_EQ(png::deflate_sizes(16000ull * 2001).memory_level, 8);
}

// Files the writer makes: the window their zlib header names holds the
// data, and the deflate data after the header are those of the 32 KiB
// window. The sizes sit on both sides of every window's limit.
TEST(PngDeflateSizes, FilesHoldTheDataInTheirWindowAndDeflateAsThePlainWindowDoes) {
    struct Case {
        std::uint16_t width, height;
    } cases[] = {{88, 52}, {640, 480}, {1, 1}, {576, 720}};
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // An 8-pixel row is 2 bytes of data with its filter byte.
    for (int bits = 9; bits <= 15; ++bits) {
        const auto rows = static_cast<std::uint16_t>(((1u << bits) - LOOKAHEAD) / 2);
        all.push_back({8, rows});
        all.push_back({8, static_cast<std::uint16_t>(rows + 1)});
    }
    for (const Case& c : all) {
        for (std::int16_t option : {0, 1, 9}) {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " /fn" + std::to_string(option));
            const Bitmap picture = make_noise(c.width, c.height, 7u * c.width + c.height);
            const Bytes stream = zlib_stream(written_file(PNG, lay_out(picture, Layout::Mac), 0, option));
            ASSERT_GE(stream.size(), 2u);
            const std::uint64_t data = std::uint64_t{c.height} * (1 + (c.width + 7) / 8);
            const int window_bits = (stream[0] >> 4) + 8;
            EXPECT_TRUE(window_bits == png::PLAIN_WINDOW_BITS || (std::uint64_t{1} << window_bits) >= data + LOOKAHEAD)
                << "window bits " << window_bits << " for " << data << " bytes";
            const int level = option >= 1 && option <= 9 ? option : 6;
            const Bytes plain = plain_window_stream(stream, data, level, png::deflate_sizes(data).memory_level);
            ASSERT_EQ(plain.size(), stream.size());
            EXPECT_TRUE(std::equal(plain.begin() + 2, plain.end(), stream.begin() + 2));
        }
    }
}

}  // namespace
