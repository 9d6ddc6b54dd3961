// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The bodies of the fuzz targets, shared by the libFuzzer programs, the
// replay programs and the tests.
#include "fuzz_targets.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "driver/command_line.h"
#include "driver/conversion_run.h"
#include "driver/directory_search.h"
#include "driver/file_names.h"
#include "pixshift/pixshift.h"
#include "platform/platform.h"
#include "support/in_memory_conversion.h"
#include "support/memory_stream.h"

namespace {

// Keeps one fuzz input from running long: at most 256 KiB of scan lines.
constexpr std::size_t LINE_BYTE_LIMIT = std::size_t{1} << 18;
// Pieces past these two limits are dropped, which bounds the work one input can cause however many
// zero bytes it holds.
constexpr std::size_t MAX_ARGUMENTS = 16;
constexpr std::size_t MAX_MATCHES = 4;

// Low byte first: the bytes 34 12 (hex) give 0x1234. The caller must make sure that two bytes are
// there.
std::uint16_t word_at(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// The run-length decoding as the readers define it, over a byte array: a
// byte past the end reads as 0xFF, and so does a byte the stream could not
// deliver (a read error), which also marks the line as failed.
struct ReferenceDecoder {
    const std::uint8_t* data;
    std::size_t size;       // bytes the stream can deliver
    bool fails_at_end;      // reading at `size` is a read error, not the end of the file
    // Counts delivered bytes only and stays put once they run out, so it can be compared with the
    // stream's own offset after each line.
    std::size_t position = 0;
    bool failed = false;

    int next() {
        if (position < size) return data[position++];
        if (fails_at_end) failed = true;
        return 0xFF;
    }

    // Fills one row from codes: k below 128 copies the next k + 1 bytes, k above 128 repeats the
    // next byte 257 - k times. So 02 41 42 43 gives three different bytes, and FE 41 gives 41
    // three times. It ends even on exhausted data, because the 0xFF read there is taken as a run
    // of two 0xFF bytes.
    void decode(std::vector<std::uint8_t>& row) {
        const std::size_t n = row.size();
        std::size_t c = 0;
        while (c < n) {
            int k = next();
            // A code of 128 stands alone: it has no value byte and fills nothing.
            if (k == 128) continue;
            if (k < 128) {
                for (int i = 0; i <= k; ++i, ++c) {
                    int v = next();
                    // The byte is consumed even when the row is already full, so a code that
                    // overshoots still leaves the position behind its last byte. The surplus is
                    // dropped, not carried into the next row.
                    if (c < n) row[c] = static_cast<std::uint8_t>(v);
                }
            } else {
                int v = next();
                for (int i = 0; i < 257 - k; ++i, ++c)
                    if (c < n) row[c] = static_cast<std::uint8_t>(v);
            }
        }
    }
};

struct StreamCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};

// Splits at zero bytes and keeps empty pieces: no data gives one empty string, and "a", 0 gives
// "a" and "".
std::vector<std::string> pieces(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) out.emplace_back();
        else out.back() += static_cast<char>(data[i]);
    }
    return out;
}

std::string check_settings(const Settings& s) {
    if (s.input_name.size() > TYPED_NAME_LIMIT + 4) return "input name longer than 63 characters";
    if (s.output_name.size() > TYPED_NAME_LIMIT) return "output name longer than 59 characters";
    if (s.forced_format < 0 || s.forced_format >= OUTPUT_FORMAT_COUNT || s.forced_format == FORMAT_SCG)
        return "forced format outside the lettered rows";
    if (!s.input_name.empty() && file_extension(s.input_name).empty()) return "input name without an extension";
    return "";
}

// The range check comes first because the format then indexes output_formats. With a count of 0,
// previous holds nothing yet and only a forced format is compared; later outputs must keep the
// format of the one before.
std::string check_derived(const Settings& s, const DerivedOutput& d, const DerivedOutput& previous, long count) {
    if (d.format < 1 || d.format >= OUTPUT_FORMAT_COUNT) return "derived format outside the rows of formats";
    if (d.output_name.empty()) return "empty output name";
    if (count > 0) {
        if (d.format != previous.format) return "the format changed after the first conversion";
        if (!equals_ignore_case(file_extension(d.output_name), output_formats[d.format].extension))
            return "a later output without its format's extension";
    } else if (s.forced_format != FORMAT_NONE && d.format != s.forced_format) {
        return "a forced format was not used";
    }
    return "";
}

}  // namespace

// Bytes 0 and 1 are the row length, byte 2 picks the number of rows, byte 3 the read fault, and
// the rest is coded data. The same codes go through read_picture_row and the reference decoder,
// and after each row the result, the bytes and the stream offset must agree.
std::string fuzz_unpack_row(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return "";
    const std::uint16_t length = word_at(data);
    // Up to 16 lines, fewer for long ones: about 64 KiB of decoding per input.
    const unsigned rows = std::min(1u + data[2] % 16u, std::max(1u, 65536u / (length + 1u)));
    // The top bit switches the fault on and the other seven give its offset in steps of 4, so 0x83
    // fails from offset 12 and the furthest is 508.
    const std::size_t fail_from = (data[3] & 0x80) ? 4u * (data[3] & 0x7Fu) : NO_FAULT;
    const std::uint8_t* coded = data + 4;
    const std::size_t coded_size = size - 4;

    MemoryInput input{coded, coded_size, 0, fail_from, false};
    std::unique_ptr<std::FILE, StreamCloser> in(open_memory_input(input));
    if (!in) return "no memory stream";
    // A read at the fault offset fails, even one that would meet the end of the file.
    const bool fault_reached = fail_from <= coded_size;
    ReferenceDecoder reference{coded, fault_reached ? fail_from : coded_size, fault_reached};
    // Exactly `length` bytes, so that a write past the line is caught.
    std::unique_ptr<std::uint8_t[]> row(new std::uint8_t[length]);
    std::vector<std::uint8_t> expected(length);
    for (unsigned r = 0; r < rows; ++r) {
        bool ok = read_picture_row({in.get(), MacBare, length}, row.get());
        reference.decode(expected);
        // Equal values mean disagreement, since one says success and the other failure. The
        // reference never clears its flag, so after a read error every later row must be reported
        // as failed too.
        if (ok == reference.failed) return ok ? "a read error went unreported" : "a line failed without a read error";
        if (length && std::memcmp(row.get(), expected.data(), length) != 0)
            return "a decoded byte differs from the reference";
        if (static_cast<std::size_t>(std::ftell(in.get())) != reference.position)
            return "the next line does not start after the codes of this one";
    }
    return "";
}

// The first 11 bytes choose the request and the rest is the picture file. Shorter inputs pass
// untested.
std::string fuzz_conversion(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t CONTROL = 11;
    if (size < CONTROL) return "";
    ConversionRequest request;
    request.named = static_cast<NamedKind>(data[0] % 3);
    // Gives 1 to OUTPUT_FORMAT_COUNT - 1, so row 0 is never requested.
    request.format = 1 + data[1] % (OUTPUT_FORMAT_COUNT - 1);
    request.option = static_cast<std::int16_t>(word_at(data + 2));
    request.reverse = data[4] & 1;
    request.typed_x = word_at(data + 5);
    request.typed_y = word_at(data + 7);
    const std::size_t fault = word_at(data + 9);
    // Both faults share one offset; with both bits set, reading and writing fail at the same
    // position.
    if (data[4] & 2) request.write_fault_at = fault;
    if (data[4] & 4) request.read_fault_at = fault;
    request.line_byte_limit = LINE_BYTE_LIMIT;
    request.keep_rows = true;
    ConversionResult result = convert_in_memory(data + CONTROL, size - CONTROL, request);
    return result.violation;
}

// Pieces before a lone 0x01 piece are arguments, those after it are the directory entries found.
// The parsed settings are checked first, then an output name is derived for each entry in turn.
std::string fuzz_command_line(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args, matches;
    bool in_matches = false;
    for (std::string& piece : pieces(data, size)) {
        if (!in_matches && piece == "\x01") {
            in_matches = true;
        } else if (in_matches) {
            // A directory entry's name is never empty and holds no "/".
            if (!piece.empty() && piece.find('/') == std::string::npos && matches.size() < MAX_MATCHES)
                matches.push_back(piece);
        } else if (args.size() < MAX_ARGUMENTS) {
            args.push_back(piece);
        }
    }
    // Guarantees that the loop below derives at least one output.
    if (matches.empty()) matches.push_back("PIC.ART");

    Settings settings;
    ParseResult parsed = parse_arguments(args, settings);
    if (parsed.outcome == ParseOutcome::UnknownSwitch) {
        if (parsed.bad_argument.empty() || (parsed.bad_argument[0] != '-' && parsed.bad_argument[0] != '/'))
            return "an unknown switch that is no switch";
        return "";
    }
    if (parsed.outcome != ParseOutcome::Run) return "";
    if (std::string v = check_settings(settings); !v.empty()) return v;
    if (settings.input_name.empty()) return "";

    const std::string search_directory = file_directory(settings.input_name);
    const std::string pattern = file_node(settings.input_name);
    DerivedOutput previous;
    long count = 0;
    for (const std::string& match : matches) {
        if (!name_matches(match, match)) return "a name does not match itself";
        (void)name_matches(pattern, match);
        const std::string input_name = make_path(search_directory, match);
        DerivedOutput derived = derive_output(settings, input_name, match, previous, count);
        if (std::string v = check_derived(settings, derived, previous, count); !v.empty()) return v;
        (void)system_path(derived.output_name);
        (void)to_upper_ascii(derived.output_name);
        // Updated only after the check, which needs the preceding output to compare with.
        previous = derived;
        ++count;
    }
    return "";
}

// An empty string means that nothing was broken. Aborting is what makes libFuzzer record the input
// as a crash.
void abort_on_violation(const char* target, const std::string& violation) {
    if (violation.empty()) return;
    std::fprintf(stderr, "%s: invariant broken: %s\n", target, violation.c_str());
    std::fflush(stderr);
    std::abort();
}
