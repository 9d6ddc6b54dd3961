// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// One conversion in memory through the driver's own steps, watched and
// checked.
#include "support/in_memory_conversion.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "shared/byte_order.h"
#include "driver/conversion_run.h"
#include "support/output_decoders.h"

namespace {

// What the watching writer knows while one picture runs. One picture is
// converted at a time, as in the driver.
struct Watch {
    const OutputFormat* real = nullptr;
    ConversionResult* result = nullptr;
    const ConversionRequest* request = nullptr;
    std::FILE* in = nullptr;
    // Bytes of one scan line in the driver's buffer, the length that is copied and compared around
    // each write.
    std::uint16_t row_length = 0;
    unsigned headers = 0;
    unsigned trailers = 0;
    unsigned lines = 0;
    std::vector<std::uint8_t> before;  // the driver's buffer as the writer got it
};

// Global because the writer functions have fixed signatures with no room for a pointer of the
// test's own. Two conversions at once would overwrite each other's counts.
Watch watch;

void note(const std::string& what) {
    // Keeps the first violation only, since later ones are often its consequences.
    if (watch.result->violation.empty()) watch.result->violation = what;
}

RowPosition expected_position(unsigned line, unsigned height) {
    if (line == 0) return First;
    return line + 1 == height ? Last : Middle;
}

Status watched_header(WriterContext& context, ImageInfo info, std::int16_t option, std::FILE* out) {
    // Counts the call even when it is at fault, so that check_outcome sees the true number of
    // headers.
    if (watch.headers++ != 0 || watch.lines != 0) note("write_header called twice or after a line");
    return watch.real->write_header(context, info, option, out);
}

// Checks the call protocol and that the writer leaves the driver's buffer
// as it was.
Status watched_image_data(WriterContext& context, ImageInfo info, int reverse, const std::uint8_t* lines,
                          RowPosition position, std::uint16_t line_count, std::int16_t option,
                          std::FILE* out) {
    if (watch.headers != 1 || watch.trailers != 0) note("a line outside header and trailer");
    if (line_count != 1) note("a line count other than 1");
    if (watch.lines >= info.height) note("more lines than the height");
    if (position != expected_position(watch.lines, info.height)) note("wrong row position");
    // The copy is taken before the real writer runs; it serves both the comparison after the call
    // and the rows kept for the pixel check.
    watch.before.assign(lines, lines + watch.row_length);
    if (watch.request->keep_rows) {
        watch.result->rows.push_back(watch.before);
        // Where the input stood when this line reached the writer.
        watch.result->row_ends.push_back(std::ftell(watch.in));
    }
    Status s = watch.real->write_image_data(context, info, reverse, lines, position, line_count, option, out);
    if (std::memcmp(watch.before.data(), lines, watch.row_length) != 0)
        note("the writer changed the driver's scan-line buffer");
    // Counts the lines handed over, whether or not the writer succeeded; lines_written below moves
    // only on success. A failed line therefore shows up as a difference between the two.
    ++watch.lines;
    if (s == 0) watch.result->lines_written = watch.lines;
    return s;
}

Status watched_trailer(WriterContext& context, ImageInfo info, std::int16_t option, std::FILE* out) {
    if (watch.trailers++ != 0) note("write_trailer called twice");
    // Also holds for a picture of height 0, where the trailer directly follows the header.
    if (watch.lines != info.height) note("write_trailer before the last line");
    return watch.real->write_trailer(context, info, option, out);
}

// Handed to convert_file in place of the real format. Each function checks the call and then
// passes it on to watch.real, so the bytes written are the real writer's.
const OutputFormat watched_format = {"", 0, watched_header, watched_image_data, watched_trailer};

struct StreamCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using Stream = std::unique_ptr<std::FILE, StreamCloser>;

// The outcome the run would report for a failure.
void record(ConversionResult& result, const Failure& failure) {
    // Without a failure the result keeps the outcome it had, which lets convert_in_memory call
    // this after each step and go on while it is still CONVERTED.
    if (!failure) return;
    result.outcome = failure.consequence == Consequence::SkipSilently ? SKIPPED_WITHOUT_REPORT : failure.message;
    result.number = failure.number;
}

bool is_write_failure(const ConversionResult& r) {
    return ended_as(r, CANT_WRITE_HEADER) || ended_as(r, CANT_WRITE_IMAGE_DATA) || ended_as(r, CANT_WRITE_TRAILER);
}

// The bits beyond the width in the last byte of every line, which lie at
// `first_end - 1` and every `stride` bytes after it: 0, or 1 under reverse
// video, whatever the input held there.
void check_padding(const std::vector<std::uint8_t>& out, std::size_t first_end, std::size_t stride,
                   const ImageInfo& info, bool reverse, const char* format) {
    const unsigned padding = 8u * line_bytes(info.width) - info.width;
    if (padding == 0) return;
    // With 2 bytes for a width of 13, 3 bits are left over and the mask is 0x07; reverse video
    // wants all three set.
    const auto mask = static_cast<std::uint8_t>((1u << padding) - 1u);
    const std::uint8_t wanted = reverse ? mask : 0;
    // Indexes without a bounds check, so callers must have compared the file's size with its
    // layout first.
    for (std::size_t k = 0, at = first_end - 1; k < info.height; ++k, at += stride)
        if ((out[at] & mask) != wanted) {
            note(std::string(format) + " padding bits differ from the input's white");
            return;
        }
}

// The layout every finished file of the format must have, whatever its
// pixels: sizes fixed by the header, the padding bits, the closing bytes.
void check_structure(int format, const ConversionRequest& request, const ImageInfo& info,
                     const std::vector<std::uint8_t>& out) {
    const std::size_t n = line_bytes(info.width);
    const std::size_t h = info.height;
    const std::string extension = output_formats[format].extension;
    if (extension == "tif") {
        // The lines start at byte 158 and 16 more bytes follow them: 10 lines of 2 bytes make a
        // file of 194.
        if (out.size() != 174 + n * h) note("TIFF size differs from 174 + R * H");
        else check_padding(out, 158 + n, n, info, request.reverse, "TIFF");
    } else if (extension == "img") {
        // Every started stretch of 255 bytes costs 2 extra bytes: a line of 72 bytes takes 74, one
        // of 300 takes 304.
        const std::size_t line = n + 2 * ((n + 254) / 255);
        if (out.size() != 16 + h * line) note("GEM IMG size differs from its header");
        else check_padding(out, 16 + line, line, info, request.reverse, "GEM IMG");
    } else if (extension == "scg" || extension == "bit" || extension == "rle") {
        if (out.size() < 9) {
            note("Manuscript file shorter than its header");
        } else if (request.option == 0) {
            // Only option 0 has a size that follows from the picture alone; for the others the
            // header's 9 bytes are all that is required.
            if (out.size() != 9 + n * h) note("Manuscript B size differs from 9 + N * H");
            else check_padding(out, 9 + n, n, info, request.reverse, "Manuscript B");
        }
    } else if (extension == "pcx") {
        if (out.size() < 128) note("PCX file shorter than its header");
    } else if (extension == "wpg") {
        // prefix 16, start record 8, [bitmap record 6 + 10 + lines], end record 2
        if (out.size() < 26 || out[out.size() - 2] != 0x10 || out[out.size() - 1] != 0x00) {
            note("WPG file without its end record");
        } else if (h > 0) {
            if (out.size() < 26 + 16 || out[24] != 0x0B || out[25] != 0xFF) {
                note("WPG bitmap record missing");
            } else {
                // The long length is stored as two little-endian words, high word first, with the
                // top bit masked off. A length of 70000 is stored as 1 and 4464. It must equal the
                // file without the 24 bytes before the record, its own 6-byte head and the end
                // record.
                std::uint32_t length = (std::uint32_t{get_le16(&out[26])} & 0x7FFF) << 16 | get_le16(&out[28]);
                if (length != out.size() - 24 - 6 - 2) note("WPG bitmap record length does not match");
            }
        }
    } else if (extension == "gif") {
        if (out.size() < 29 || out.back() != 0x3B) note("GIF file without its trailer");
        else if (h > 0 && out[out.size() - 2] != 0x00) note("GIF data without its block terminator");
    } else if (extension == "png") {
        // signature 8, IHDR 25 (the size at 16 and 20, one bit deep), ..., IEND 12
        static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        // The closing chunk has no data, so its length, name and checksum are the same in every
        // PNG file.
        static const std::uint8_t end[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
        // The size is tested first, which keeps all the fixed offsets read below inside the file.
        if (out.size() < 8 + 25 + 12 || std::memcmp(out.data(), signature, 8) != 0 ||
            std::memcmp(&out[12], "IHDR", 4) != 0) {
            note("PNG file without its signature and IHDR chunk");
        } else if (get_be32(&out[16]) != info.width || get_be32(&out[20]) != h || out[24] != 1) {
            note("PNG IHDR differs from the picture");
        } else if (std::memcmp(&out[out.size() - 12], end, 12) != 0) {
            note("PNG file without its IEND chunk");
        }
    } else {
        // A format without a branch above counts as a violation, so adding an output format means
        // adding its layout here.
        note("no structure known for the format " + extension);
    }
}

// The invariants that tie the outcome to the faults planted and the input.
void check_outcome(const ConversionRequest& request, const ConversionResult& r) {
    // A planted fault must surface as EIO, while input that simply ends must give ERR_READ_FAILED.
    const Status read_number = r.read_fault_hit ? EIO : ERR_READ_FAILED;
    if (ended_as(r, CONVERTED)) {
        if (r.write_fault_hit) note("a refused write was reported as success");
        if (r.lines_written != r.info.height) note("converted without every line");
        if (watch.headers != 1 || watch.trailers != 1) note("converted without header and trailer");
    } else if (ended_as(r, CANT_READ_HEADER) || ended_as(r, CANT_READ)) {
        if (r.number != read_number) note("a read failure with an unexpected number");
    } else if (ended_as(r, CANT_READ_IMAGE_DATA)) {
        if (r.number != read_number) note("a read failure with an unexpected number");
        // Without a planted fault, only plain ART may end with unreadable image data; for the
        // run-length kinds a short file must not lead to this outcome.
        if (!r.read_fault_hit && r.kind != ArtPlain) note("run-length data reported unreadable at its end");
    } else if (ended_as(r, CANT_SEEK)) {
        note("a seek failed on a seekable stream");
    } else if (ended_as(r, CANT_WRITE_HEADER) && r.number == ERR_NO_LINES) {
        // A PNG file needs at least one line.
        if (r.info.height != 0 || request.format != FORMAT_PNG) note("8107 for a picture that can be written");
    } else if (is_write_failure(r)) {
        // A writer may fail only when the output refused bytes, and must then pass on ENOSPC.
        if (!r.write_fault_hit) note("a writer failed though every write was taken");
        else if (r.number != ENOSPC) note("a full output reported with a number other than errno");
    }
    // Unreadable image data is exempt because one run can meet both planted faults, and the read
    // failure may be the one reported.
    if (!ended_as(r, CONVERTED) && !is_write_failure(r) && r.write_fault_hit && !ended_as(r, CANT_READ_IMAGE_DATA))
        note("a refused write without a write failure");
}

}  // namespace

bool ended_as(const ConversionResult& result, const char* outcome) {
    // Compares the text, so equal messages match even when they are different objects in memory.
    return std::strcmp(result.outcome, outcome) == 0;
}

// Runs header reading and conversion as the driver does, then checks the outcome and, for a clean
// success, the file. A broken rule does not stop the run: it is left in `violation`, which the
// caller has to look at.
ConversionResult convert_in_memory(const std::uint8_t* file, std::size_t size,
                                   const ConversionRequest& request) {
    ConversionResult result;
    // Clears the counts of the previous run. The pointers set next lead to this call's objects and
    // are good only until it returns.
    watch = Watch{};
    watch.result = &result;
    watch.request = &request;

    // Declared before the stream, so that it is destroyed after the stream has been closed.
    MemoryInput input{file, size, 0, request.read_fault_at, false};
    Stream in(open_memory_input(input));
    if (!in) {
        result.violation = "no memory stream";
        return result;
    }
    Picture picture;
    record(result, failure_of(read_picture_header(in.get(), request.named, request.typed_x, request.typed_y, picture)));
    // Must be copied before check_outcome, which derives the expected error number from it.
    result.read_fault_hit = input.failed;
    if (!ended_as(result, CONVERTED)) {
        check_outcome(request, result);
        return result;
    }
    result.info = picture.info;
    result.kind = picture.source.kind;
    const ImageInfo& info = result.info;
    if (info.x_density == 0 || info.y_density == 0) note("a density of 0 after the density rule");
    // Widened to size_t before multiplying. A picture over the limit ends here as TOO_LARGE, with
    // no output opened and no outcome check.
    if (std::size_t{picture.source.row_length} * info.height > request.line_byte_limit) {
        result.outcome = TOO_LARGE;
        return result;
    }

    MemoryOutput output;
    output.capacity = request.write_fault_at;
    // convert_file closes it, whatever the outcome.
    std::FILE* out = open_memory_output(output);
    if (!out) {
        result.violation = "no memory for the conversion";
        return result;
    }
    // These three must be set before convert_file, whose calls arrive in the watching functions
    // and use them at once.
    watch.real = &output_formats[request.format];
    watch.in = in.get();
    watch.row_length = picture.source.row_length;
    record(result, failure_of(convert_file(picture, watched_format, request.reverse, request.option, out)));
    result.read_fault_hit = input.failed;
    result.write_fault_hit = output.refused;
    result.output = std::move(output.bytes);
    check_outcome(request, result);
    // Asks whether faults were planted, not whether they were hit: a run with a fault it never
    // reached skips the layout check as well.
    bool no_faults = request.read_fault_at == NO_FAULT && request.write_fault_at == NO_FAULT;
    if (ended_as(result, CONVERTED) && no_faults) {
        check_structure(request.format, request, info, result.output);
        // Pixels are decoded only when nothing has been noted so far, so the decoder gets a file
        // whose layout held, and an earlier violation is not overwritten.
        if (request.keep_rows && result.violation.empty())
            result.violation = pixel_mismatch(output_formats[request.format].extension, request.option, info,
                                              request.reverse, result.rows, result.output);
    }
    return result;
}
