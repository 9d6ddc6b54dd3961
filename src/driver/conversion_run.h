// The conversion run: every file that matches the input name is recognised,
// named, converted through the chosen writer one scan line at a time, and
// reported; the run ends with the count of completed conversions.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "driver/command_line.h"
#include "driver/image_info.h"

// Runs the conversions the settings ask for and returns the exit status.
[[nodiscard]] int run_conversions(const Settings& settings);

struct DerivedOutput {
    std::string output_name;  // as the file system gets it ("\" not yet mapped)
    int format = DEFAULT_FORMAT;
};

// The output name and format for one match. Until the first conversion
// (conversion_count 0) both come afresh from the typed output name and the
// forced format; afterwards the format stays and the name takes the previous
// output's directory, the match's name and the format's extension.
[[nodiscard]] DerivedOutput derive_output(const Settings& settings, const std::string& input_name,
                                          const std::string& match, const DerivedOutput& previous,
                                          long conversion_count);

// The densities: typed values first, an ArtPacked header's where a typed one
// is 0, then x from y or 72, and y from x.
void settle_densities(ImageInfo& info, std::uint16_t typed_x, std::uint16_t typed_y,
                      std::uint16_t header_x, std::uint16_t header_y);

// Where the scan lines come from: the reader of one input kind on its stream.
struct PictureSource {
    std::FILE* in = nullptr;
    InputKind kind = ArtPlain;
    std::uint16_t row_length = 0;
};

// Fills `row` with the next line. False on a read failure; errno as left.
[[nodiscard]] bool read_picture_row(const PictureSource& source, std::uint8_t* row);

// What the first bytes and the header of an input say.
enum class HeaderResult {
    Ok,
    NotArt,          // an ART name with an unknown signature: skipped silently
    CantReadHeader,  // fewer than two bytes, or a short ART header: fatal
    CantRead,        // a MAC file without its first 128 bytes: skipped with a report
    CantSeek,        // the coded lines cannot be reached: skipped with a report
};

struct PictureHeader {
    HeaderResult result = HeaderResult::Ok;
    Status number = 0;  // what to report with a failure
    PictureSource source;
    ImageInfo info;     // size, flags and settled densities
};

// Reads the first two bytes and the header of an input whose name chose the
// ART reader (`art_name`) or the MAC and PUB reader (`pub_name` for a PUB
// name), and describes the picture.
[[nodiscard]] PictureHeader read_picture_header(std::FILE* in, bool art_name, bool pub_name,
                                                std::uint16_t typed_x, std::uint16_t typed_y);

enum class ConvertStage { Done, Header, ReadData, ImageData, Trailer };

struct ConvertOutcome {
    ConvertStage failed = ConvertStage::Done;
    Status number = 0;
};

// Drives one writer over a whole picture: write_header, every line read into
// `row` and passed to write_image_data, then write_trailer. `announce` is
// called once the header is written. Stops at the first failure.
[[nodiscard]] ConvertOutcome convert_picture(const ImageInfo& info, const PictureSource& source,
                                             const OutputFormat& format, bool reverse_video,
                                             std::int16_t option_number, std::FILE* out,
                                             std::uint8_t* row,
                                             void (*announce)(const ImageInfo&, void*),
                                             void* context);
