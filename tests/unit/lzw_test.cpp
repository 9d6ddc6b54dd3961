// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The LZW encoder: the code streams of known pixel sequences, the width and
// clear-code rules seen through an independent decoder, pausing between
// rows, and the results for streams that never start.
#include <random>

#include "support/output_decoders.h"
#include "support/support.h"
#include "writers/lzw.h"

namespace {

// What the plain function-pointer source and sink work on.
struct Feed {
    Bytes pixels;
    std::vector<std::size_t> pauses;  // positions before which the source pauses once
    std::size_t next = 0;
    std::size_t next_pause = 0;
    long calls = 0;
    Bytes out;
};
Feed feed;

Feed make_feed(Bytes pixels, std::vector<std::size_t> pauses = {}) {
    Feed f;
    f.pixels = std::move(pixels);
    f.pauses = std::move(pauses);
    return f;
}

int feed_pixel() {
    ++feed.calls;
    if (feed.next_pause < feed.pauses.size() && feed.pauses[feed.next_pause] == feed.next) {
        ++feed.next_pause;
        return lzw::SOURCE_PAUSE;
    }
    if (feed.next == feed.pixels.size()) return lzw::SOURCE_END;
    return feed.pixels[feed.next++];
}

int feed_byte(std::uint8_t byte) {
    feed.out.push_back(byte);
    return 0;
}

enum class Api { Plain, TwoValued };

// Codes `pixels` in one stream, pausing before each position in `pauses`
// and continuing with a new call, as a writer does between rows.
Bytes encode(const Bytes& pixels, const std::vector<std::size_t>& pauses = {},
             unsigned min_code_size = 2, Api api = Api::Plain) {
    feed = make_feed(pixels, pauses);
    lzw::Encoder encoder;
    for (int mode = lzw::MODE_START;; mode = lzw::MODE_CONTINUE) {
        std::int16_t result;
        if (api == Api::Plain) {
            result = lzw::lzw_encode(encoder, static_cast<int>(min_code_size), mode, feed_pixel, feed_byte);
        } else {
            result = lzw::lzw_encode<2>(encoder, static_cast<int>(min_code_size), mode, [] { return feed_pixel(); },
                                        [](std::uint8_t b) { feed_byte(b); });
        }
        EXPECT_EQ(result, 0);
        if (result != 0 || (feed.next == feed.pixels.size() && feed.next_pause == feed.pauses.size())) {
            break;
        }
    }
    return feed.out;
}

Bytes random_pixels(std::size_t count, unsigned values, std::uint32_t seed) {
    std::mt19937 random(seed);
    Bytes pixels(count);
    for (auto& p : pixels) p = static_cast<std::uint8_t>(random() % values);
    return pixels;
}

std::vector<std::size_t> every(std::size_t step, std::size_t total) {
    std::vector<std::size_t> at;
    for (std::size_t i = step; i < total; i += step) at.push_back(i);
    return at;
}

struct ByteExample {
    const char* name;
    Bytes pixels;
    Bytes expected;
};

std::vector<ByteExample> byte_examples() {
    Bytes alternating;
    for (int i = 0; i < 10; ++i) alternating.push_back(static_cast<std::uint8_t>(i % 2));
    Bytes eleven_eleven_one = repeated(11, 0);
    eleven_eleven_one.insert(eleven_eleven_one.end(), 11, 1);
    eleven_eleven_one.push_back(0);
    const Bytes zeros_576 = {0x84, 0x8F, 0xA9, 0xCB, 0xED, 0x0F, 0xA3, 0x9C, 0xB4, 0xDA, 0x8B,
                             0xB3, 0xDE, 0xBC, 0xFB, 0x0F, 0x86, 0xE2, 0x48, 0x96, 0x53, 0x01};
    Bytes ones_576 = zeros_576;
    ones_576[0] = 0x8C;
    return {
        {"OnePixel0", {0}, {0x44, 0x01}},
        {"OnePixel1", {1}, {0x4C, 0x01}},
        {"EightPixels1", repeated(8, 1), {0x8C, 0x6F, 0x05}},
        {"EightPixels0", repeated(8, 0), {0x84, 0x6F, 0x05}},
        {"TenAlternating", alternating, {0x44, 0x8C, 0x17, 0x05}},
        {"Pixels576Of0", repeated(576, 0), zeros_576},
        {"Pixels576Of1", repeated(576, 1), ones_576},
        {"ElevenElevenOne", eleven_eleven_one, {0x84, 0x8F, 0x10, 0xCB, 0x1D, 0x50, 0x00}},
    };
}

void PrintTo(const ByteExample& e, std::ostream* os) { *os << e.name; }

class LzwByteExample : public ::testing::TestWithParam<ByteExample> {};

TEST_P(LzwByteExample, GivesTheKnownBytesThroughBothInterfaces) {
    const ByteExample& e = GetParam();
    EXPECT_EQ(encode(e.pixels), e.expected);
    EXPECT_EQ(encode(e.pixels, {}, 2, Api::TwoValued), e.expected);
    const LzwDecoded back = decode_lzw(e.expected, 2);
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(back.pixels, e.pixels);
}

INSTANTIATE_TEST_SUITE_P(Lzw, LzwByteExample, ::testing::ValuesIn(byte_examples()),
                         [](const auto& info) { return std::string(info.param.name); });

std::vector<LzwCode> codes_at(std::initializer_list<unsigned> codes, unsigned width) {
    std::vector<LzwCode> out;
    for (unsigned c : codes) out.push_back({c, width, 0});
    return out;
}

// The code sequences with their widths, as a decoder reads them.
TEST(LzwEncoder, CodeWidthsGrowWhereTheDecoderExpectsThem) {
    struct Case {
        Bytes pixels;
        std::vector<LzwCode> codes;
    };
    auto join = [](std::vector<std::vector<LzwCode>> parts) {
        std::vector<LzwCode> all;
        for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    Bytes eleven_eleven_one = repeated(11, 0);
    eleven_eleven_one.insert(eleven_eleven_one.end(), 11, 1);
    eleven_eleven_one.push_back(0);
    const Case cases[] = {
        {{0}, codes_at({4, 0, 5}, 3)},
        {repeated(8, 1), join({codes_at({4, 1, 6, 7}, 3), codes_at({6, 5}, 4)})},
        // The end code at 5 bits: the last code made the decoder's table reach 16.
        {eleven_eleven_one, join({codes_at({4, 0, 6, 7}, 3),
                                  codes_at({8, 0, 1, 11, 12, 13, 1, 0}, 4), codes_at({5}, 5)})},
    };
    for (const Case& c : cases) {
        const LzwDecoded back = decode_lzw(encode(c.pixels), 2);
        ASSERT_TRUE(back.ok) << back.error;
        ASSERT_EQ(back.codes.size(), c.codes.size());
        for (std::size_t i = 0; i < c.codes.size(); ++i) {
            EXPECT_EQ(back.codes[i].code, c.codes[i].code) << "code " << i;
            EXPECT_EQ(back.codes[i].width, c.codes[i].width) << "code " << i;
        }
        EXPECT_EQ(back.pixels, c.pixels);
    }
}

TEST(LzwEncoder, OneValueOverAMacPaintPageNeedsNoSecondClearCode) {
    for (std::uint8_t value : {0, 1}) {
        const Bytes pixels = repeated(576 * 720, value);
        const Bytes stream = encode(pixels, every(576, pixels.size()));
        EXPECT_EQ(stream.size(), 1018u);
        const LzwDecoded back = decode_lzw(stream, 2);
        ASSERT_TRUE(back.ok) << back.error;
        EXPECT_EQ(back.pixels, pixels);
        long clears = 0;
        for (const LzwCode& c : back.codes) clears += c.code == 4;
        EXPECT_EQ(clears, 1) << "value " << int(value);
        EXPECT_EQ(back.codes.front().code, 4u);
    }
}

// Random pixels fill the table again and again: each time, the code written
// with the attempt to create code 4096 is followed by a clear code at 12
// bits, and the code after it is read at 3 bits.
TEST(LzwEncoder, AFullTableIsFollowedByAClearCodeAt12Bits) {
    const Bytes pixels = random_pixels(600000, 2, 7);
    for (Api api : {Api::Plain, Api::TwoValued}) {
        const Bytes stream = encode(pixels, {}, 2, api);
        const LzwDecoded back = decode_lzw(stream, 2);
        ASSERT_TRUE(back.ok) << back.error;
        EXPECT_EQ(back.pixels, pixels);
        EXPECT_EQ(back.bytes_used, stream.size());
        int clears_after_start = 0;
        for (std::size_t i = 1; i < back.codes.size(); ++i) {
            if (back.codes[i].code != 4) continue;
            ++clears_after_start;
            EXPECT_EQ(back.codes[i].width, 12u) << "clear code " << i;
            EXPECT_EQ(back.codes[i].table_size, 4096u) << "clear code " << i;
            ASSERT_LT(i + 1, back.codes.size());
            EXPECT_EQ(back.codes[i + 1].width, 3u);
        }
        EXPECT_GE(clears_after_start, 10);
        // Every code of the table is used before a clear: the decoder's table
        // only ever reaches 4096 right before one.
        for (std::size_t i = 1; i + 1 < back.codes.size(); ++i) {
            if (back.codes[i].table_size == 4096 && back.codes[i].code != 4) {
                EXPECT_EQ(back.codes[i + 1].code, 4u) << "code " << i;
            }
        }
    }
}

// Pausing anywhere, at row ends or before every single pixel, continues the
// very same stream.
TEST(LzwEncoder, PausesBetweenRowsGiveTheSameBytesAsOneCall) {
    const Bytes pixels = random_pixels(2041 * 40, 2, 11);
    const Bytes whole = encode(pixels);
    for (std::size_t row : {std::size_t{1}, std::size_t{7}, std::size_t{576}, std::size_t{2041}}) {
        EXPECT_EQ(encode(pixels, every(row, pixels.size())), whole) << "rows of " << row;
        EXPECT_EQ(encode(pixels, every(row, pixels.size()), 2, Api::TwoValued), whole)
            << "rows of " << row;
    }
}

// Every minimum code size, with values over its whole range: the search
// then walks sibling lists longer than two.
TEST(LzwEncoder, EveryMinimumCodeSizeRoundTrips) {
    for (unsigned size = 2; size <= 8; ++size) {
        const Bytes pixels = random_pixels(60000, 1u << size, size);
        const Bytes whole = encode(pixels, {}, size);
        const LzwDecoded back = decode_lzw(whole, size);
        ASSERT_TRUE(back.ok) << "size " << size << ": " << back.error;
        EXPECT_EQ(back.pixels, pixels) << "size " << size;
        EXPECT_EQ(back.codes.front().code, 1u << size);
        EXPECT_EQ(back.codes.front().width, size + 1);
        EXPECT_EQ(encode(pixels, every(333, pixels.size()), size), whole) << "size " << size;
    }
}

TEST(LzwEncoder, ASourceThatEndsOrPausesAtOnceWritesNothing) {
    for (int first : {lzw::SOURCE_END, lzw::SOURCE_PAUSE}) {
        feed = Feed{};
        if (first == lzw::SOURCE_PAUSE) feed.pauses = {0};
        lzw::Encoder encoder;
        EXPECT_EQ(lzw::lzw_encode(encoder, 2, lzw::MODE_START, feed_pixel, feed_byte), 0);
        EXPECT_TRUE(feed.out.empty());
        EXPECT_EQ(feed.calls, 1);
        // The stream was abandoned and its table released: nothing to continue.
        EXPECT_EQ(lzw::lzw_encode(encoder, 2, lzw::MODE_CONTINUE, feed_pixel, feed_byte), lzw::LZW_NO_MEMORY);
        EXPECT_TRUE(feed.out.empty());
    }
    EXPECT_EQ(encode({1}), (Bytes{0x4C, 0x01}));  // and a new stream starts cleanly
}

TEST(LzwEncoder, MinimumCodeSizesOutside2To8AreRefused) {
    for (int size : {1, 9, 0, -1}) {
        feed = make_feed({0, 1, 1, 0});
        lzw::Encoder encoder;
        EXPECT_EQ(lzw::lzw_encode(encoder, size, lzw::MODE_START, feed_pixel, feed_byte), lzw::LZW_BAD_CODE_SIZE)
            << "size " << size;
        EXPECT_TRUE(feed.out.empty());
        EXPECT_EQ(feed.calls, 0);
        EXPECT_EQ(lzw::lzw_encode(encoder, 2, lzw::MODE_CONTINUE, feed_pixel, feed_byte), lzw::LZW_NO_MEMORY);
    }
}

// Mode 0 starts a stream like mode 1, also over one left paused.
TEST(LzwEncoder, AStartWhilePausedBeginsAfresh) {
    feed = make_feed(repeated(100, 1), {50});
    lzw::Encoder encoder;
    ASSERT_EQ(lzw::lzw_encode(encoder, 2, 1, feed_pixel, feed_byte), 0);
    feed = make_feed(repeated(8, 0));
    ASSERT_EQ(lzw::lzw_encode(encoder, 2, 0, feed_pixel, feed_byte), 0);
    EXPECT_EQ(feed.out, (Bytes{0x84, 0x6F, 0x05}));
}

}  // namespace
