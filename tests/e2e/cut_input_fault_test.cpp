// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Damaged inputs and failing streams, in process and at every offset: each
// sample picture, and an ART picture whose header gives its edges, cut at
// every length, read with an I/O error planted at a
// spread of offsets, and written to an output that fills up at a spread of
// offsets. Every run must end in the outcome the readers and the driver
// define for it, with the number they define, and never in anything else.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "support/in_memory_conversion.h"
#include "support/fault_support.h"

namespace {

struct Sample {
    const char* file;
    NamedKind named;
    Bytes (*generate)() = nullptr;  // makes the file, where samples/ has none of its kind
};

Bytes left_edge_picture() { return art_left_edge(make_test_picture(45, 30), 300, 12); }

const Sample samples[] = {
    {"sample_plain.art", NamedKind::Art}, {"sample_packed.art", NamedKind::Art},
    {"sample_bare.mac", NamedKind::Mac},  {"sample_macbin.mac", NamedKind::Mac},
    {"sample_page.pub", NamedKind::Pub},  {"left_edge.art", NamedKind::Art, left_edge_picture},
};

Bytes bytes_of(const Sample& s) { return s.generate ? s.generate() : sample(s.file); }

// Names the sample in test listings.
void PrintTo(const Sample& s, std::ostream* os) { *os << s.file; }

std::uint16_t le16(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }

std::uint32_t be32(const Bytes& b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

struct Expected {
    const char* outcome;  // as the run would report it
    unsigned lines = 0;      // lines handed to the writer
    std::size_t start = 0;   // where the coded lines begin, for run-length kinds
};

// What the readers define for the first `length` bytes of `full`.
Expected expected_for_cut(const Bytes& full, NamedKind named, std::size_t length) {
    if (length < 2) return {CANT_READ_HEADER};
    if (named == NamedKind::Art && full[0] == 0x00 && full[1] == 0x00) {
        if (length < 8) return {CANT_READ_HEADER};
        unsigned bytes = (le16(full, 2) + 7u) / 8u;
        unsigned row = bytes + (bytes & 1u);
        unsigned height = le16(full, 6);
        unsigned lines = static_cast<unsigned>((length - 8) / row);
        if (lines >= height) return {CONVERTED, height};
        return {CANT_READ_IMAGE_DATA, lines};
    }
    if (named == NamedKind::Art && !(full[0] == 0xFF && full[1] == 0xFF)) {
        // Edges: only the length of the lines, or one line more, is a picture.
        unsigned bytes = (le16(full, 2) - le16(full, 0) + 7u) / 8u;
        unsigned row = bytes + (bytes & 1u);
        unsigned height = le16(full, 6) - le16(full, 4);
        if (length == 8 + row * height || length == 8 + row * (height + 1)) return {CONVERTED, height};
        return {SKIPPED_WITHOUT_REPORT};
    }
    if (named == NamedKind::Art) {
        if (length < 12) return {CANT_READ_HEADER};
        return {CONVERTED, le16(full, 8), 12};
    }
    if (named == NamedKind::Pub && full[0] == 0xAA && full[1] == 0xAA) return {CONVERTED, 720, 1571};
    if (length < 128) return {CANT_READ};
    bool wrapped = full[0] == 0 && full[74] == 0 && full[82] == 0 && full[1] <= 63 &&
                   std::memcmp(full.data() + 65, "PNTG", 4) == 0 &&
                   static_cast<std::int32_t>(length - 128) >= static_cast<std::int32_t>(be32(full, 83));
    return {CONVERTED, 720, wrapped ? 640u : 512u};
}

// Varies the writer, the option number and reverse video with the length, so
// that every writer meets every kind of damage. GIF, whose coding of every
// pixel costs far more than the others' coding of bytes, takes every 64th.
ConversionRequest request_for(const Sample& s, std::size_t n) {
    ConversionRequest r;
    r.named = s.named;
    static const std::vector<int> others = [] {
        std::vector<int> rows;
        for (int row = FORMAT_NONE + 1; row < OUTPUT_FORMAT_COUNT; ++row)
            if (row != FORMAT_GIF) rows.push_back(row);
        return rows;
    }();
    r.format = n % 64 == 7 ? FORMAT_GIF : others[n % others.size()];
    r.option = static_cast<std::int16_t>(static_cast<int>(n / 8 % 3) - 1);
    r.reverse = (n / 24) % 2 == 1;
    return r;
}

bool all_white_ff(const std::vector<std::uint8_t>& row) {
    for (std::uint8_t b : row)
        if (b != 0xFF) return false;
    return true;
}

class CutInput : public ::testing::TestWithParam<Sample> {};

TEST_P(CutInput, EveryLengthEndsAsTheReadersDefine) {
    const Sample& s = GetParam();
    Bytes full = bytes_of(s);
    ASSERT_GT(full.size(), 100u);
    ConversionRequest whole_request;
    whole_request.named = s.named;
    whole_request.keep_rows = true;
    ConversionResult whole = convert_in_memory(full.data(), full.size(), whole_request);
    ASSERT_STREQ(whole.outcome, CONVERTED) << whole.violation;
    const Expected whole_expected = expected_for_cut(full, s.named, full.size());

    for (std::size_t length = 0; length <= full.size(); ++length) {
        SCOPED_TRACE("cut at " + std::to_string(length));
        ConversionRequest request = request_for(s, length);
        request.keep_rows = true;
        ConversionResult r = convert_in_memory(full.data(), length, request);
        const Expected e = expected_for_cut(full, s.named, length);
        ASSERT_EQ(r.violation, "");
        ASSERT_STREQ(r.outcome, e.outcome);
        if (!ended_as(r, CONVERTED) && !ended_as(r, SKIPPED_WITHOUT_REPORT)) {
            ASSERT_EQ(r.number, ERR_READ_FAILED);
        }
        ASSERT_EQ(r.lines_written, e.lines);
        // Lines read whole from what is left are the picture's own lines; a
        // line coded entirely past the end is white (0xFF), for ART
        // pictures, black for MAC and PUB ones.
        for (std::size_t k = 0; k < r.rows.size(); ++k) {
            if (whole_expected.start == 0 || e.start == 0) {
                ASSERT_EQ(r.rows[k], whole.rows[k]) << "line " << k;
                continue;
            }
            long start = k == 0 ? static_cast<long>(e.start) : r.row_ends[k - 1];
            if (start >= static_cast<long>(length)) {
                ASSERT_TRUE(all_white_ff(r.rows[k])) << "line " << k;
            } else if (r.row_ends[k] < static_cast<long>(length) && e.start == whole_expected.start) {
                ASSERT_EQ(r.rows[k], whole.rows[k]) << "line " << k;
            }
        }
    }
}

TEST_P(CutInput, ReadErrorsAnywhereAreReportedWithTheSystemsNumber) {
    const Sample& s = GetParam();
    Bytes full = bytes_of(s);
    std::size_t step = full.size() / 300 + 1;
    for (std::size_t fault = 0; fault <= full.size() + 1; fault += (fault < 700 ? 1 : step)) {
        SCOPED_TRACE("read error from " + std::to_string(fault));
        ConversionRequest request = request_for(s, fault);
        request.read_fault_at = fault;
        ConversionResult r = convert_in_memory(full.data(), full.size(), request);
        ASSERT_EQ(r.violation, "");
        if (ended_as(r, CONVERTED)) {
            ASSERT_FALSE(r.read_fault_hit);
        } else {
            ASSERT_TRUE(ended_as(r, CANT_READ_HEADER) || ended_as(r, CANT_READ) || ended_as(r, CANT_READ_IMAGE_DATA))
                << r.outcome;
            ASSERT_TRUE(r.read_fault_hit);
            ASSERT_EQ(r.number, EIO);
        }
    }
}

TEST_P(CutInput, FullOutputAnywhereFailsWithErrno28AndNeverPasses) {
    const Sample& s = GetParam();
    Bytes full = bytes_of(s);
    for (int format = FORMAT_TIF; format < OUTPUT_FORMAT_COUNT; ++format) {
        for (std::int16_t option : {std::int16_t{0}, std::int16_t{-1}}) {
            ConversionRequest request;
            request.named = s.named;
            request.format = format;
            request.option = option;
            request.reverse = format % 2 == 0;
            ConversionResult clean = convert_in_memory(full.data(), full.size(), request);
            ASSERT_STREQ(clean.outcome, CONVERTED) << clean.violation;
            const std::size_t size = clean.output.size();
            std::size_t step = size / 60 + 1;
            for (std::size_t fault = 0; fault < size; fault += (fault < 40 ? 1 : step)) {
                SCOPED_TRACE(std::string(output_formats[format].extension) + " option " +
                             std::to_string(option) + ", full after " + std::to_string(fault) + " of " +
                             std::to_string(size));
                request.write_fault_at = fault;
                ConversionResult r = convert_in_memory(full.data(), full.size(), request);
                ASSERT_EQ(r.violation, "");
                ASSERT_TRUE(ended_as(r, CANT_WRITE_HEADER) || ended_as(r, CANT_WRITE_IMAGE_DATA) ||
                            ended_as(r, CANT_WRITE_TRAILER))
                    << r.outcome;
                ASSERT_EQ(r.number, ENOSPC);
                ASSERT_LE(r.output.size(), fault);
            }
            request.write_fault_at = size;
            ConversionResult exact = convert_in_memory(full.data(), full.size(), request);
            EXPECT_STREQ(exact.outcome, CONVERTED) << exact.violation;
            EXPECT_EQ(exact.output, clean.output);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, CutInput, ::testing::ValuesIn(samples), [](const auto& info) {
    std::string name = info.param.file;
    for (char& c : name)
        if (c == '.') c = '_';
    return name;
});

}  // namespace
