/* PNG writer: one grayscale image of bit depth 1, not interlaced, encoded
   row by row by libspng, with zlib doing the deflate, the filtering and the
   CRCs left to the library.

   File layout (all written by the library)
     signature, IHDR, pHYs, IDAT chunks, IEND

   IHDR: width W and height H as the writer gets them, bit depth 1, colour
   type 0 (grayscale), compression 0, filter 0, interlace 0.

   pHYs: the densities in pixels per metre, unit 1 (the metre), each
   rounded to the nearest integer: X * 10000 / 254 (72 per inch is 2835).

   Rows: N = (W + 7) >> 3 bytes, the leftmost pixel in the most significant
   bit, 0 black and 1 white; the bits beyond W are white, inverted with the
   pixels under reverse video. Every row is filtered with filter type 0
   (none), the usual choice for images of less than 8 bits a pixel.

   Compression: the option number 1 to 9 is zlib's level; every other number
   gives DEFAULT_LEVEL. The deflate window and memory level are sized to the
   picture's data (deflate_sizes, below); the zlib header's first two bytes
   say which window was used.

   Nothing varies from run to run: no tIME chunk, no text.

   Limits: a picture without lines cannot be a PNG (IHDR needs a height of
   at least 1): write_header fails with ERR_NO_LINES. W = 0 and W > 65528
   give N = 0, and write_header fails with ERR_NO_MEMORY.

   State: the library's context and one row buffer live from write_header to
   write_trailer; a failure releases them in the call that failed, and
   write_header releases whatever a failed picture left. The memory the
   library allocates is kept for the next picture (Shelf, below). */

#include "writers/png.h"

#include <spng.h>

#include <cerrno>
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

constexpr int DEFAULT_LEVEL = 6;
constexpr std::uint8_t BIT_DEPTH = 1;
constexpr std::uint8_t UNIT_METRE = 1;

// One picture at a time, as the run converts them.
struct Encoder {
    spng_ctx* context = nullptr;
    std::uint8_t* row = nullptr;  // the line as the file stores it
    std::uint16_t bytes = 0;
    std::FILE* out = nullptr;
    Status write_failure = 0;  // what the write callback met, 0 while none
};

Encoder encoder;

/* The library's memory, kept from one picture to the next: at full size the
   deflate state alone is about 256 KiB, and a run over an archive would
   otherwise fault in fresh pages for every file. Every block carries its
   capacity ahead of the part the library sees; a freed block goes on the
   shelf, and a request takes the smallest shelved block that holds it. A
   picture needs about ten blocks; past SHELF_SLOTS they go back to the C
   library. */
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

Shelf shelf;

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

void release() {
    spng_ctx_free(encoder.context);
    std::free(encoder.row);
    encoder = Encoder{};
}

// The library hands over whole pieces of the file here.
int write_to_stream(spng_ctx*, void*, void* data, std::size_t length) {
    if (Status s = write_block(data, length, encoder.out)) {
        encoder.write_failure = s;
        return SPNG_IO_ERROR;
    }
    return 0;
}

// The status of a library call that did not succeed, after which the
// picture is given up.
Status fail_with(int result) {
    Status s = encoder.write_failure ? encoder.write_failure
               : result == SPNG_EMEM ? ERR_NO_MEMORY
                                     : ERR_WRITE_FAILED;
    release();
    return s;
}

std::uint32_t pixels_per_metre(std::uint16_t per_inch) {
    return (std::uint32_t{per_inch} * 10000u + 127u) / 254u;
}

// The zlib level an option number asks for: 1 to 9 as given, every other
// number the default.
int compression_level(std::int16_t option) { return option >= 1 && option <= 9 ? option : DEFAULT_LEVEL; }

}  // namespace

Status write_header(ImageInfo info, std::int16_t option, std::FILE* out) {
    release();
    if (info.height == 0) return ERR_NO_LINES;
    encoder.bytes = line_bytes(info.width);
    if (encoder.bytes == 0) return ERR_NO_MEMORY;
    encoder.out = out;
    encoder.row = static_cast<std::uint8_t*>(std::malloc(encoder.bytes));
    encoder.context = spng_ctx_new2(&shelved_allocator, SPNG_CTX_ENCODER);
    if (!encoder.row || !encoder.context) {
        release();
        return ERR_NO_MEMORY;
    }
    spng_ihdr ihdr = {};
    ihdr.width = info.width;
    ihdr.height = info.height;
    ihdr.bit_depth = BIT_DEPTH;
    ihdr.color_type = SPNG_COLOR_TYPE_GRAYSCALE;
    ihdr.interlace_method = SPNG_INTERLACE_NONE;
    spng_phys phys = {pixels_per_metre(info.x_density), pixels_per_metre(info.y_density), UNIT_METRE};
    int result = spng_set_png_stream(encoder.context, write_to_stream, nullptr);
    if (!result) result = spng_set_ihdr(encoder.context, &ihdr);
    if (!result) result = spng_set_phys(encoder.context, &phys);
    if (!result) result = spng_set_option(encoder.context, SPNG_IMG_COMPRESSION_LEVEL, compression_level(option));
    if (!result) result = spng_set_option(encoder.context, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_NONE);
    const DeflateSizes sizes = deflate_sizes(std::uint64_t{info.height} * (1u + encoder.bytes));
    if (!result) result = spng_set_option(encoder.context, SPNG_IMG_WINDOW_BITS, sizes.window_bits);
    if (!result) result = spng_set_option(encoder.context, SPNG_IMG_MEM_LEVEL, sizes.memory_level);
    if (!result) result = spng_encode_image(encoder.context, nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE);
    return result ? fail_with(result) : 0;
}

Status write_image_data(ImageInfo info, int reverse, const std::uint8_t* lines, RowPosition,
                        std::uint16_t line_count, std::int16_t, std::FILE*) {
    if (!encoder.context) return ERR_WRITE_FAILED;
    const std::size_t stride = line_stride(info, encoder.bytes);
    for (std::uint16_t k = 0; k < line_count; ++k, lines += stride) {
        std::memcpy(encoder.row, lines, encoder.bytes);
        make_white_set(encoder.row, encoder.bytes, info, reverse);
        // The last row gives SPNG_EOI: the image data are complete.
        int result = spng_encode_row(encoder.context, encoder.row, encoder.bytes);
        if (result != 0 && result != SPNG_EOI) return fail_with(result);
    }
    return 0;
}

Status write_trailer(ImageInfo, std::int16_t, std::FILE*) {
    if (!encoder.context) return ERR_WRITE_FAILED;
    // After the image, the chunks still to come: IEND.
    int result = spng_encode_chunks(encoder.context);
    if (result) return fail_with(result);
    release();
    return 0;
}

}  // namespace png
