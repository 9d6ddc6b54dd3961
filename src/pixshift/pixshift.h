// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// pixshift.h: PFS: First Publisher pictures read and converted, one scan
// line at a time. The one header of PIXSHIFT's library; the command line,
// the thumbnailer, the fuzz harness and the web module are its clients.
//
// The pictures (all words little-endian unless said):
//   ART plain     00 00, width at 2, height at 6; rows from 8, uncompressed,
//                 each padded to an even byte count. A set bit is white.
//   ART packed    FF FF, x and y densities at 2 and 4, width at 6, height at
//                 8; PackBits rows from 12. A set bit is white.
//   ART left edge any other first word: left, right, top and bottom edges
//                 at 0, 2, 4, 6; rows as a plain ART's. No signature tells
//                 it: only a file of exactly its lines (or one line more).
//   MAC bare      a MacPaint file: 576 x 720, PackBits rows of 72 bytes
//                 from 512. A set bit is black.
//   MAC MacBinary the same behind a 128-byte MacBinary header (type PNTG).
//   PUB           a First Publisher page, AA AA: MacPaint rows from 1571.
// The outputs are the rows of output_formats: TIFF, WPG, Lotus Manuscript
// (three rows), GEM IMG, GIF, PCX and PNG.
//
// The model: recognise a picture from its first bytes (recognise_picture),
// read its header from its stream (read_picture_header), then read its
// lines one at a time (read_picture_row) into a buffer of row_length bytes,
// or hand the whole picture to one output (convert_file). Nothing holds more
// than one line of the picture; every row of every kind starts with a fresh
// code, so no decoder state crosses rows.
//
// Ownership: the caller opens and owns the input stream, and the line
// buffer it passes; convert_file takes the output stream and closes it,
// after a failure too. Streams are stdio's (std::FILE*).
//
// Threads: a writer's state between its header and its trailer lives in a
// WriterContext the caller owns (convert_picture makes one for each
// picture); the library keeps no state of its own, so any number of
// pictures may be read and written at once, on any threads, each on its
// own streams.
//
// Outcomes: the library never prints. Every operation that can fail returns
// an Outcome: what went wrong, errno or one of the numbers below, and the
// part of the picture it was at. Each client words an outcome itself.
#pragma once

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

// ---------------------------------------------------------------- statuses

// A status: 0 for success, otherwise errno or one of the program's numbers.
using Status = std::uint16_t;

inline constexpr Status ERR_UNKNOWN_SWITCH = 8100;
inline constexpr Status ERR_NO_MEMORY = 8101;
inline constexpr Status ERR_WRITE_FAILED = 8102;
inline constexpr Status ERR_READ_FAILED = 8103;
inline constexpr Status ERR_SAME_FILE = 8104;
inline constexpr Status ERR_REPLACES_PICTURE = 8105;
inline constexpr Status ERR_UNUSABLE_NAME = 8106;
inline constexpr Status ERR_NO_LINES = 8107;  // a format that cannot hold a picture without lines
inline constexpr Status ERR_REPLACES_OUTPUT = 8108;  // an output this run wrote, reached by another name

// The status a failed write leaves: errno when the system set one, else 8102.
[[nodiscard]] inline Status write_failure_status() {
    return errno != 0 ? static_cast<Status>(errno) : ERR_WRITE_FAILED;
}

// The status a failed read leaves: errno when the system set one, else 8103.
[[nodiscard]] inline Status read_failure_status() {
    return errno != 0 ? static_cast<Status>(errno) : ERR_READ_FAILED;
}

// What became of an operation.
enum class OutcomeKind : std::uint8_t {
    Ok,
    NotAPicture,  // no picture of the kind asked for (a foreign file)
    Damaged,      // its header ends early, or reading it failed
    TooShort,     // shorter than the lines its header declares
    ReadError,    // reading failed: the bytes before a MAC picture's header, or a line
    SeekError,    // the stream could not be positioned at the lines
    WriteError,   // writing the output failed, at `part`
    NoMemory,
};

// Where in the picture an outcome arose.
enum class PicturePart : std::uint8_t { Header, Lines, Trailer };

struct Outcome {
    OutcomeKind kind = OutcomeKind::Ok;
    Status number = 0;  // errno or one of the numbers above; 0 with Ok and NotAPicture
    PicturePart part = PicturePart::Header;

    // True when the operation failed.
    explicit operator bool() const { return kind != OutcomeKind::Ok; }
};

// ------------------------------------------------------------ the pictures

// Every kind this reads, as recognise_picture and read_picture_header tell
// them.
enum PictureKind : int { ArtPlain = 1, MacBare = 2, ArtPacked = 3, Pub = 4, ArtLeftEdge = 5, MacBinary = 6 };

// The reader a picture goes to: its name's extension chooses it on the
// command line, recognise_picture elsewhere. A PUB without the page's
// signature is read as MAC.
enum class NamedKind { Art, Mac, Pub };

[[nodiscard]] constexpr NamedKind reader_of(PictureKind kind) {
    return kind == Pub ? NamedKind::Pub : (kind == MacBare || kind == MacBinary) ? NamedKind::Mac : NamedKind::Art;
}

// The picture as every writer operation gets it, by value.
struct ImageInfo {
    std::uint16_t width = 0;        // pixels
    std::uint16_t height = 0;       // scan lines
    std::uint16_t x_density = 0;    // pixels per inch
    std::uint16_t y_density = 0;    // lines per inch
    std::uint8_t is_art = 0;        // 1: a set bit is white; 0: a set bit is black
    std::uint8_t even_padded = 0;   // 1: lines are stored padded to an even byte count
};

// The bytes that hold a line of `width` pixels, ceil(width / 8), worked out
// in the arithmetic of `Word`. In 16 bits, as the formats keep it in their
// headers, the sum wraps: widths 0 and above 65528 give 0. In 32 bits the
// widths above 65528 give 8192.
template <typename Word = std::uint16_t>
constexpr Word line_bytes(std::uint16_t width) {
    return static_cast<Word>(static_cast<Word>(width + 7u) >> 3);
}

// How many first bytes recognise_picture needs to tell every kind it
// tells: a MacBinary header's.
inline constexpr std::size_t RECOGNITION_BYTES = 128;

// The kind the first `got` bytes of a file (up to RECOGNITION_BYTES) and
// its name tell; false when neither tells one. The content decides wherever
// it can: a packed ART (FF FF and densities of 32 to 2047), a PUB page (AA
// AA), a MacBinary MacPaint file (which needs `file_length`; -1 when not
// known). The name decides only for the kinds content cannot tell, and for
// packed ART outside those densities: a name ending in .art for plain and
// packed ART, .mac or .pntg for a bare MacPaint file (version 0 to 3).
[[nodiscard]] bool recognise_picture(const std::uint8_t* head, std::size_t got, std::int64_t file_length,
                                     std::string_view name, PictureKind& kind);

// Whether `bytes` bytes from the first line on can hold the `rows` lines of
// `row_length` bytes a header declares, as `kind` stores them: whole lines
// for ArtPlain; for the PackBits lines of the other kinds the fewest a coded
// line can take, 2 bytes (one run) for every 128 line bytes begun, since a
// run never reaches into the next line. Past the end of the file the
// decoder makes up lines from nothing, so a file short of this holds no
// picture worth the work of its lines.
[[nodiscard]] bool declared_rows_fit(PictureKind kind, std::uint16_t row_length, std::uint32_t rows,
                                     std::int64_t bytes);

// The densities: typed values first, an ArtPacked header's where a typed one
// is 0, then x from y or 72, and y from x.
void settle_densities(ImageInfo& info, std::uint16_t typed_x, std::uint16_t typed_y,
                      std::uint16_t header_x, std::uint16_t header_y);

// Where the scan lines come from: the reader of one kind on its stream.
struct PictureSource {
    std::FILE* in = nullptr;
    PictureKind kind = ArtPlain;
    std::uint16_t row_length = 0;  // bytes of the line buffer
};

// What the header of an input says: where its lines come from, and the
// picture with its size, flags and settled densities.
struct Picture {
    PictureSource source;
    ImageInfo info;
};

// Reads the header of an input from the start of `in`, with the reader
// `named` chooses, and describes the picture; leaves the stream at the
// first line. NotAPicture for an ART reader on a foreign file; Damaged for
// a header cut short; ReadError (Header) for a MAC file without its first
// 128 bytes; SeekError for a stream that cannot be positioned.
[[nodiscard]] Outcome read_picture_header(std::FILE* in, NamedKind named, std::uint16_t typed_x,
                                          std::uint16_t typed_y, Picture& picture);

// Fills `row` with the next line. False on a read failure; errno as left.
[[nodiscard]] bool read_picture_row(const PictureSource& source, std::uint8_t* row);

// Gives a line as read (bytes = line_bytes(width)) the polarity where a set
// bit is white, its padding bits white too.
void make_white_set(std::uint8_t* row, std::uint16_t bytes, const ImageInfo& info);

// ------------------------------------------------------------- the outputs

// Passed with each scan line; a picture one line high passes its only line as First.
enum RowPosition : int { First = 1, Middle = 2, Last = 3 };

// What a picture's writer keeps from write_header to write_trailer
// (writers/writer_context.h); the caller owns it.
struct WriterContext;

// The three operations every writer provides, each given the context of the
// picture it writes.
using WriteHeaderFn = Status (*)(WriterContext& context, ImageInfo info, std::int16_t option, std::FILE* out);
using WriteImageDataFn = Status (*)(WriterContext& context, ImageInfo info, int reverse, const std::uint8_t* lines,
                                    RowPosition position, std::uint16_t line_count,
                                    std::int16_t option, std::FILE* out);
using WriteTrailerFn = Status (*)(WriterContext& context, ImageInfo info, std::int16_t option, std::FILE* out);

struct OutputFormat {
    const char* extension;  // three lower-case letters; "" for row 0
    char letter;            // the upper-case letter of its /f switch; 0 for none
    WriteHeaderFn write_header;
    WriteImageDataFn write_image_data;
    WriteTrailerFn write_trailer;
};

// The rows of output_formats, numbered in order; row 0 stands for "no
// format forced".
enum : int {
    FORMAT_NONE,
    FORMAT_TIF,
    FORMAT_WPG,
    FORMAT_SCG,
    FORMAT_BIT,
    FORMAT_RLE,
    FORMAT_IMG,
    FORMAT_GIF,
    FORMAT_PCX,
    FORMAT_PNG,
    OUTPUT_FORMAT_COUNT
};
inline constexpr int DEFAULT_FORMAT = FORMAT_WPG;

// Defined with std::to_array, so a row left out or added is a build error.
extern const std::array<OutputFormat, OUTPUT_FORMAT_COUNT> output_formats;

// The option numbers a row's writer tells apart, for a front end that
// offers them: the numbers of its different files (0 first, form_count of
// them: TIFF's two byte orders, Manuscript's plain rows and runs), and a
// range of compression levels with the level every other number gives
// (lowest_level 0 when the writer has none).
struct FormatOptions {
    std::array<std::int16_t, 2> forms = {0, 0};
    int form_count = 1;
    std::int16_t lowest_level = 0;
    std::int16_t highest_level = 0;
    std::int16_t default_level = 0;
};

// In the order of the FORMAT_ rows, like output_formats.
extern const std::array<FormatOptions, OUTPUT_FORMAT_COUNT> format_options;

// ----------------------------------------------------------- conversions

// Flushes and closes an output, checking both: 0, or the status of the
// first that failed.
[[nodiscard]] Status close_output(std::FILE* out);

// Drives one writer over a whole picture, through a writer context of its
// own: write_header, every line read into `row` (row_length bytes) and
// passed to write_image_data, then write_trailer. `on_header`, when given,
// is called once the header is written. Stops at the first failure:
// WriteError at the part it failed in, or ReadError (Lines).
using HeaderWritten = std::function<void(const ImageInfo& info)>;
[[nodiscard]] Outcome convert_picture(const ImageInfo& info, const PictureSource& source,
                                      const OutputFormat& format, bool reverse_video,
                                      std::int16_t option_number, std::FILE* out, std::uint8_t* row,
                                      const HeaderWritten& on_header = nullptr);

// From a picture whose header is read to its closed output: takes the
// scan-line buffer, converts, then flushes and closes `out`, checking both
// (a tail lost there is a failed trailer). The output is closed after a
// failure too, keeping what was written. NoMemory when no buffer.
[[nodiscard]] Outcome convert_file(const Picture& picture, const OutputFormat& format, bool reverse_video,
                                   std::int16_t option_number, std::FILE* out,
                                   const HeaderWritten& on_header = nullptr);

// ---------------------------------------------------------------- previews
// What a preview (a desktop thumbnail, a loader inside a viewer) reads: a
// picture told by its content, and refused when the file is too short for
// the lines its header declares, so that the work is bounded by the file.

// Opens `path` and reads the header of the picture it holds, of the kind
// recognise_picture tells from its first bytes and its name. A file too
// short for the lines its header declares (declared_rows_fit) is TooShort;
// one that cannot be opened a ReadError with errno; one that holds no
// picture NotAPicture; a header that cannot be read Damaged. The picture's
// stream stays open on success, for write_preview_png.
[[nodiscard]] Outcome open_picture(const std::string& path, Picture& picture);

// A preview's size in pixels: the picture's own when its longer side is at
// most `size`, otherwise the longer side `size` and the other in
// proportion, rounded to the nearest and at least 1.
struct PreviewSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
[[nodiscard]] PreviewSize preview_size(std::uint32_t width, std::uint32_t height, std::uint32_t size);

// Writes the preview of an opened picture to `out` as a PNG and closes
// both. A picture within `size` is written as it is, as the PNG row of
// output_formats writes it (1 bit a pixel). A larger one becomes an 8-bit
// grayscale PNG in which preview column i covers the picture's columns
// from i * W / w up to (i + 1) * W / w (rounded down; W the picture's
// width, w the preview's), and rows the same way; each pixel is 255 times
// the share of white pixels in what it covers, rounded to the nearest. Ok,
// or the failure: a ReadError of the picture's lines, a WriteError of
// `out`, NoMemory.
[[nodiscard]] Outcome write_preview_png(const Picture& picture, std::uint32_t size, std::FILE* out);
