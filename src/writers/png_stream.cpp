// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// libspng's encoder over a stdio stream, with zlib doing the deflate and the
// library the filtering and the CRCs.
#include "writers/png_stream.h"

#include <spng.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "writers/writer_kit.h"

namespace png {

/* A fast path for small pictures. The plain algorithm is zlib's deflate with
   its default 32 KiB window (window bits 15) and memory level 8. A picture
   whose data (a filter byte and N bytes a row, H rows) come to D bytes gets
   instead the smallest window that holds D plus zlib's lookahead of 262
   bytes: every match the 32 KiB window finds lies within it, and the deflate
   data are the same; only the zlib header's CMF byte (the window size) and
   FLG byte (its check bits) differ. The memory level is the smallest whose
   symbol buffer (2^(level + 6) symbols) holds every symbol of D bytes with
   room to spare, so no block ends earlier than at level 8; its hash table
   (2^(level + 7) entries) is smaller, so a long hash chain can meet other
   candidates within zlib's chain limit and pick another match of a few
   bytes. tests/unit/png_test.cpp holds the window to the data and the
   deflate data to the 32 KiB window's. */
DeflateSizes deflate_sizes(std::uint64_t data_bytes) {
    constexpr std::uint64_t LOOKAHEAD = 262;  // zlib's MIN_LOOKAHEAD
    DeflateSizes sizes{PLAIN_WINDOW_BITS, PLAIN_MEMORY_LEVEL};
    // zlib takes window bits 9 to 15 for deflate (8 works as 9).
    for (int bits = 9; bits < PLAIN_WINDOW_BITS; ++bits)
        if ((std::uint64_t{1} << bits) >= data_bytes + LOOKAHEAD) {
            sizes.window_bits = bits;
            break;
        }
    // A block ends when its symbol buffer holds 2^(level + 6) - 1 symbols.
    for (int level = 1; level < PLAIN_MEMORY_LEVEL; ++level)
        if ((std::uint64_t{1} << (level + 6)) >= data_bytes + 2) {
            sizes.memory_level = level;
            break;
        }
    return sizes;
}

namespace {

/* The library's memory, kept from one picture to the next: at full size the
   deflate state alone is about 256 KiB, and a run over an archive would
   otherwise fault in fresh pages for every file. Every block carries its
   capacity ahead of the part the library sees; a freed block goes on the
   shelf, and a request takes the smallest shelved block that holds it. A
   picture needs about ten blocks; past SHELF_SLOTS they go back to the C
   library. The library's allocator has no user pointer, so the shelf cannot
   live in a Stream: each thread has one, and the streams of a thread share
   it, which any number of them open at once may (a block on the shelf
   belongs to none). */
constexpr std::size_t BLOCK_HEAD = alignof(std::max_align_t);
constexpr std::size_t SHELF_SLOTS = 16;

struct Shelf {
    void* blocks[SHELF_SLOTS] = {};
    std::size_t count = 0;
    Shelf() = default;
    Shelf(const Shelf&) = delete;
    Shelf& operator=(const Shelf&) = delete;
    ~Shelf() {
        for (std::size_t i = 0; i < count; ++i) std::free(blocks[i]);
    }
};

thread_local Shelf shelf;

std::size_t& capacity_of(void* block) { return *static_cast<std::size_t*>(block); }
void* user_part(void* block) { return static_cast<char*>(block) + BLOCK_HEAD; }
void* block_of(void* user) { return static_cast<char*>(user) - BLOCK_HEAD; }

// The shelved block that best holds `size` bytes, taken off the shelf; null
// when none does.
void* take_from_shelf(std::size_t size) {
    std::size_t best = shelf.count;
    for (std::size_t i = 0; i < shelf.count; ++i)
        if (capacity_of(shelf.blocks[i]) >= size &&
            (best == shelf.count || capacity_of(shelf.blocks[i]) < capacity_of(shelf.blocks[best])))
            best = i;
    if (best == shelf.count) return nullptr;
    void* block = shelf.blocks[best];
    shelf.blocks[best] = shelf.blocks[--shelf.count];
    return block;
}

void* shelved_malloc(std::size_t size) {
    void* block = take_from_shelf(size);
    if (!block) {
        if (size > SIZE_MAX - BLOCK_HEAD) return nullptr;
        block = std::malloc(BLOCK_HEAD + size);
        if (!block) return nullptr;
        capacity_of(block) = size;
    }
    return user_part(block);
}

void shelved_free(void* user) {
    if (!user) return;
    void* block = block_of(user);
    if (shelf.count < SHELF_SLOTS) shelf.blocks[shelf.count++] = block;
    else std::free(block);
}

void* shelved_calloc(std::size_t count, std::size_t size) {
    if (size && count > SIZE_MAX / size) return nullptr;
    void* user = shelved_malloc(count * size);
    if (user) std::memset(user, 0, count * size);
    return user;
}

void* shelved_realloc(void* user, std::size_t size) {
    if (!user) return shelved_malloc(size);
    const std::size_t capacity = capacity_of(block_of(user));
    if (capacity >= size) return user;
    void* moved = shelved_malloc(size);
    if (!moved) return nullptr;
    std::memcpy(moved, user, capacity);
    shelved_free(user);
    return moved;
}

spng_alloc shelved_allocator = {shelved_malloc, shelved_realloc, shelved_calloc, shelved_free};

constexpr std::uint8_t UNIT_METRE = 1;

// The library hands over whole pieces of the file here.
int write_to_stream(spng_ctx*, void* user, void* data, std::size_t length) {
    Stream& stream = *static_cast<Stream*>(user);
    if (Status s = write_block(data, length, stream.out)) {
        stream.write_failure = s;
        return SPNG_IO_ERROR;
    }
    return 0;
}

// The status of a library call that did not succeed, after which the file
// is given up.
Status fail_with(Stream& stream, int result) {
    Status s = stream.write_failure ? stream.write_failure
               : result == SPNG_EMEM ? ERR_NO_MEMORY
                                     : ERR_WRITE_FAILED;
    release(stream);
    return s;
}

std::uint32_t pixels_per_metre(std::uint16_t per_inch) {
    return (std::uint32_t{per_inch} * 10000u + 127u) / 254u;
}

}  // namespace

Stream::~Stream() { release(*this); }

void release(Stream& stream) {
    spng_ctx_free(stream.context);
    stream.context = nullptr;
    stream.out = nullptr;
    stream.write_failure = 0;
}

Status start(Stream& stream, const StreamHeader& header, std::FILE* out) {
    release(stream);
    stream.out = out;
    stream.context = spng_ctx_new2(&shelved_allocator, SPNG_CTX_ENCODER);
    if (!stream.context) return ERR_NO_MEMORY;
    spng_ihdr ihdr = {};
    ihdr.width = header.width;
    ihdr.height = header.height;
    ihdr.bit_depth = header.bit_depth;
    ihdr.color_type = SPNG_COLOR_TYPE_GRAYSCALE;
    ihdr.interlace_method = SPNG_INTERLACE_NONE;
    spng_phys phys = {pixels_per_metre(header.x_density), pixels_per_metre(header.y_density), UNIT_METRE};
    const bool with_phys = header.x_density != 0 || header.y_density != 0;
    int result = spng_set_png_stream(stream.context, write_to_stream, &stream);
    if (!result) result = spng_set_ihdr(stream.context, &ihdr);
    if (!result && with_phys) result = spng_set_phys(stream.context, &phys);
    if (!result) result = spng_set_option(stream.context, SPNG_IMG_COMPRESSION_LEVEL, header.level);
    if (!result) result = spng_set_option(stream.context, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_NONE);
    const std::uint64_t row_bytes = (std::uint64_t{header.width} * header.bit_depth + 7) / 8;
    const DeflateSizes sizes = deflate_sizes(std::uint64_t{header.height} * (1 + row_bytes));
    if (!result) result = spng_set_option(stream.context, SPNG_IMG_WINDOW_BITS, sizes.window_bits);
    if (!result) result = spng_set_option(stream.context, SPNG_IMG_MEM_LEVEL, sizes.memory_level);
    if (!result) result = spng_encode_image(stream.context, nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE);
    return result ? fail_with(stream, result) : 0;
}

Status write_row(Stream& stream, const std::uint8_t* row, std::size_t bytes) {
    if (!stream.context) return ERR_WRITE_FAILED;
    // The last row gives SPNG_EOI: the image data are complete.
    int result = spng_encode_row(stream.context, row, bytes);
    return result != 0 && result != SPNG_EOI ? fail_with(stream, result) : 0;
}

Status finish(Stream& stream) {
    if (!stream.context) return ERR_WRITE_FAILED;
    int result = spng_encode_chunks(stream.context);
    if (result) return fail_with(stream, result);
    release(stream);
    return 0;
}

}  // namespace png
