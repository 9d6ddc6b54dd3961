// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The LZW encoder of the GIF code stream.
//
// Turns pixel values pulled from a pixel source into the variable-width LZW
// code stream of GIF and hands its bytes, one at a time, to a byte sink. The
// encoder can pause whenever the source has no pixel at hand and be called
// again to continue the very same stream, so a writer can feed a picture row
// by row without ever holding it.
//
// Codes, for a minimum code size s (2 to 8):
//   0 .. 2^s - 1     single pixel values
//   2^s              clear code
//   2^s + 1          end code
//   2^s + 2 ..       strings, up to 4095
// The code width starts at s + 1 bits and grows by one right after the code
// written together with the creation of code 2^width, up to 12 bits. When the
// table is full, the next code written is followed by a clear code at 12
// bits. Codes are packed least significant bit first.
//
// The string table is a first-child / next-sibling tree of 4096 entries of 5
// bytes (20,480 bytes), obtained when a stream starts and released when it
// ends. A stream's state lives in an Encoder that the caller holds: a paused
// stream waits there for the call that continues it, and any number of
// encoders may be open at once, on any threads.
//
// The encoding loop is a template so that a caller's source and sink inline
// into it. The function-pointer form is the same loop with the plain child
// search; the tests hold the two-valued form to it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lzw {

// Values a pixel source returns instead of a pixel.
inline constexpr int SOURCE_END = -1;    // the picture has ended
inline constexpr int SOURCE_PAUSE = -2;  // no pixel at hand for now

// Results of lzw_encode besides 0.
inline constexpr std::int16_t LZW_NO_MEMORY = -1;       // no string table
inline constexpr std::int16_t LZW_BAD_CODE_SIZE = -2;   // minimum code size not 2..8

// Modes: 0 or 1 starts a new stream, anything above continues a paused one.
// A stream ends when its source returns SOURCE_END, whatever the mode.
inline constexpr int MODE_START = 1;
inline constexpr int MODE_CONTINUE = 2;

// The next pixel value (0 .. 2^s - 1), SOURCE_PAUSE or SOURCE_END.
using PixelSource = int (*)();
// Receives each byte of the code stream in order; its result is ignored.
using ByteSink = int (*)(std::uint8_t byte);

struct Encoder;

// Codes `source` into `sink` with the given minimum code size, in the stream
// of `encoder`. Returns 0 when the call ended at a pause or finished the
// stream, LZW_NO_MEMORY when the table cannot be obtained (or a continuing
// call finds no open stream), LZW_BAD_CODE_SIZE for a minimum code size
// outside 2..8. The writers use the template below; this form is the plain
// reference that tests compare it with.
[[nodiscard]] std::int16_t lzw_encode(Encoder& encoder, int min_code_size, int mode, PixelSource source,
                                      ByteSink sink);

// The same with any callables `int source()` and `sink(std::uint8_t)`.
// `PixelValues` 2 declares that the source delivers only 0 and 1 (other
// values are taken modulo 2): then a code has at most two children, and the
// search for one is a choice between them.
inline constexpr unsigned ANY_PIXEL_VALUES = 256;
template <unsigned PixelValues = ANY_PIXEL_VALUES, class Source, class Sink>
[[nodiscard]] std::int16_t lzw_encode(Encoder& encoder, int min_code_size, int mode, Source&& source,
                                      Sink&& sink);

namespace detail {

inline constexpr int TABLE_ENTRIES = 4096;
inline constexpr unsigned MAX_CODE_WIDTH = 12;
inline constexpr int NO_CODE = -1;
// NO_CODE as the 16-bit links hold it, read without sign extension.
inline constexpr unsigned NO_LINK = 0xFFFF;

// The string table: entry `code` is first_child[code], next_sibling[code]
// and last_pixel[code], 5 bytes.
struct StringTable {
    std::int16_t first_child[TABLE_ENTRIES];   // first extension, or -1
    std::int16_t next_sibling[TABLE_ENTRIES];  // next extension of the same parent, or -1
    std::uint8_t last_pixel[TABLE_ENTRIES];    // the last pixel of the string
};
static_assert(sizeof(StringTable) == 20480);

// The state of the open stream. An Encoder holds it from a call to the next;
// a call works on a copy in a local, so that the state can live in registers
// whatever the source and sink do, and writes it back when it pauses.
struct Coder {
    StringTable* table = nullptr;   // null while idle
    unsigned min_code_size = 0;
    unsigned clear_code = 0;        // the end code follows it
    unsigned next_code = 0;         // next free string code
    unsigned code_width = 0;
    unsigned width_limit = 0;       // the code whose creation widens the codes
    unsigned prefix = 0;            // code of the longest string matched so far
    std::uint32_t bits = 0;         // bit accumulator
    int pending = 0;                // bits waiting in it
};

}  // namespace detail

// One code stream from its start to its end, owned by the caller. Its table
// is released when the stream ends, and by the destructor when a stream is
// abandoned.
struct Encoder {
    detail::Coder coder;  // coder.table is null while idle

    Encoder() = default;
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
    ~Encoder();
};

namespace detail {

// Obtains the table (keeping one already held); false when out of memory.
[[nodiscard]] bool obtain_table(Encoder& encoder);
// Releases the table; the encoder is idle afterwards.
void release_table(Encoder& encoder);

// Forgets every string: only the single-pixel roots stay, childless.
inline void reset_table(Coder& c) {
    c.next_code = c.clear_code + 2;
    c.code_width = c.min_code_size + 1;
    c.width_limit = 1u << (c.min_code_size + 1);
    for (unsigned code = 0; code < c.clear_code; ++code) c.table->first_child[code] = NO_CODE;
    c.table->first_child[c.clear_code] = NO_CODE;  // read, never used, by find_child
}

inline unsigned end_code(const Coder& c) { return c.clear_code + 1; }

inline std::size_t link(const std::int16_t* links, std::size_t code) {
    return static_cast<std::uint16_t>(links[code]);
}

// Places `code` above the pending bits, first sending whole bytes that are
// already complete; the new code's bits leave with a later code or the flush.
//
// The plain packing appends each code's bits, least significant first, and
// sends every byte the moment its eighth bit arrives. Sending the complete
// bytes just before the next code goes in gives the same bytes in the same
// order, and at most 7 + 12 bits ever wait in the 32-bit accumulator.
// reference_coders_test.cpp has an independent
// decoder read the stream back code by code.
template <class Sink>
inline void put_code(Coder& c, unsigned code, Sink& sink) {
    while (c.pending >= 8) {
        sink(static_cast<std::uint8_t>(c.bits));
        c.bits >>= 8;
        c.pending -= 8;
    }
    c.bits |= static_cast<std::uint32_t>(code) << c.pending;
    c.pending += static_cast<int>(c.code_width);
}

// Sends every pending bit, the last byte padded with zero bits.
template <class Sink>
inline void flush_bits(Coder& c, Sink& sink) {
    while (c.pending > 0) {
        sink(static_cast<std::uint8_t>(c.bits));
        c.bits >>= 8;
        c.pending -= 8;
    }
    c.bits = 0;
    c.pending = 0;
}

// Returns the child of the current prefix that ends in `pixel`, NO_LINK when
// there is none. `first` comes in as the prefix's first child, read ahead by
// the step before, and leaves as the found child's first child, read ahead
// for the next step.
//
// The plain search walks the prefix's children, first child then siblings,
// until one ends in the pixel: the loop of the general form below, which
// the function-pointer lzw_encode runs.
//
// That search is the encoder's hot spot, and a random picture makes its
// outcome unpredictable. With two pixel values a code has at most two
// children of different pixels, so the step is a choice between the first
// child and its sibling, made with masks instead of a branch; the first
// children of both are read at once, so that the next step does not wait for
// a third read. reference_coders_test.cpp holds this
// choice to the plain search code for code, over noise, solid, striped and
// table-filling pictures.
template <unsigned PixelValues>
inline std::size_t find_child(const Coder& c, std::size_t& first, unsigned pixel) {
    const StringTable& t = *c.table;
    if constexpr (PixelValues == 2) {
        if (first == NO_LINK) return NO_LINK;
        const std::size_t sibling = link(t.next_sibling, first);
        // No sibling: the clear code's entry, never a string, is read instead
        // and its value masked away.
        const std::size_t sibling_entry = sibling == NO_LINK ? c.clear_code : sibling;
        const std::size_t first_pixel = t.last_pixel[first];
        const std::size_t take_first = 0 - (first_pixel ^ (pixel ^ 1u));  // all ones on a match
        const std::size_t take_sibling = 0 - (first_pixel ^ pixel);      // all ones otherwise
        const std::size_t child = (first & take_first) | (sibling & take_sibling);
        first = (link(t.first_child, first) & take_first) |
                (link(t.first_child, sibling_entry) & take_sibling);
        return child;
    } else {
        std::size_t child = first;
        while (child != NO_LINK && t.last_pixel[child] != pixel) child = link(t.next_sibling, child);
        first = child == NO_LINK ? NO_LINK : link(t.first_child, child);
        return child;
    }
}

// The last child of the current prefix, or NO_LINK when it has none.
inline unsigned last_child(const Coder& c) {
    const StringTable& t = *c.table;
    unsigned child = link(t.first_child, c.prefix);
    if (child == NO_LINK) return NO_LINK;
    while (link(t.next_sibling, child) != NO_LINK) child = link(t.next_sibling, child);
    return child;
}

// Creates the string prefix + pixel as code `code`, appended to the prefix's
// children so that the lists keep their order of creation.
inline void add_string(Coder& c, unsigned code, std::uint8_t pixel) {
    StringTable& t = *c.table;
    const unsigned last = last_child(c);
    t.first_child[code] = NO_CODE;
    t.next_sibling[code] = NO_CODE;
    t.last_pixel[code] = pixel;
    if (last == NO_LINK) {
        t.first_child[c.prefix] = static_cast<std::int16_t>(code);
    } else {
        t.next_sibling[last] = static_cast<std::int16_t>(code);
    }
}

// Pixel values are taken modulo 2^s (or 2 for a two-valued source), so that
// no value can lead the walk to entries that were never written.
inline unsigned pixel_mask(const Coder& c, unsigned pixel_values) {
    return pixel_values == 2 ? 1u : c.clear_code - 1;
}

// Ends the stream: the last string, the end code, the pending bits.
template <class Sink>
inline void finish_stream(Encoder& encoder, Coder& c, Sink& sink) {
    put_code(c, c.prefix, sink);
    // A decoder adds one more entry on reading that last code, and so reads
    // the end code at the width that entry calls for.
    if (c.next_code >= c.width_limit && c.code_width < MAX_CODE_WIDTH) {
        ++c.code_width;
        c.width_limit <<= 1;
    }
    put_code(c, end_code(c), sink);
    flush_bits(c, sink);
    release_table(encoder);
}

}  // namespace detail

template <unsigned PixelValues, class Source, class Sink>
std::int16_t lzw_encode(Encoder& encoder, int min_code_size, int mode, Source&& source, Sink&& sink) {
    using namespace detail;
    if (mode <= MODE_START) {
        if (!obtain_table(encoder)) return LZW_NO_MEMORY;
        if (min_code_size < 2 || min_code_size > 8) {
            release_table(encoder);
            return LZW_BAD_CODE_SIZE;
        }
    } else if (encoder.coder.table == nullptr) {
        return LZW_NO_MEMORY;  // nothing to continue
    }

    Coder c = encoder.coder;
    if (mode <= MODE_START) {
        c.min_code_size = static_cast<unsigned>(min_code_size);
        c.clear_code = 1u << c.min_code_size;
        c.bits = 0;
        c.pending = 0;
        reset_table(c);
        put_code(c, c.clear_code, sink);
        const int first = source();
        if (first < 0) {
            // Nothing to code: the clear code never leaves the accumulator.
            release_table(encoder);
            return 0;
        }
        c.prefix = static_cast<unsigned>(first) & pixel_mask(c, PixelValues);
    }

    // The plain LZW walk: extend the current string by the next pixel while
    // the table holds the extension; when it does not, write the string's
    // code, enter the extension as the next free code, and go on from the
    // pixel alone. This loop is that walk with two speed-ups: the prefix's
    // first child is kept read ahead in `first`, and with two pixel values
    // find_child chooses without a branch. The function-pointer lzw_encode
    // runs the same loop with the plain search, one pixel per call of its
    // source; reference_coders_test.cpp holds the GIF
    // writer's stream, 64-pixel words and pauses at every row included, to
    // that one byte for byte.
    const unsigned mask = pixel_mask(c, PixelValues);
    std::size_t first = link(c.table->first_child, c.prefix);
    for (;;) {
        const int next = source();
        if (next < 0) {
            if (next == SOURCE_PAUSE) {
                encoder.coder = c;
                return 0;
            }
            finish_stream(encoder, c, sink);
            return 0;
        }
        const unsigned pixel = static_cast<unsigned>(next) & mask;
        const std::size_t child = find_child<PixelValues>(c, first, pixel);
        if (child != NO_LINK) {
            c.prefix = static_cast<unsigned>(child);
            continue;
        }
        const unsigned code = c.next_code;
        if (code < static_cast<unsigned>(TABLE_ENTRIES)) {
            add_string(c, code, static_cast<std::uint8_t>(pixel));
            c.next_code = code + 1;
        }
        put_code(c, c.prefix, sink);
        if (code >= c.width_limit) {
            if (c.code_width < MAX_CODE_WIDTH) {
                ++c.code_width;
                c.width_limit <<= 1;
            } else {
                put_code(c, c.clear_code, sink);
                reset_table(c);
            }
        }
        c.prefix = pixel;
        first = link(c.table->first_child, pixel);
    }
}

}  // namespace lzw
