/*
 * Decodes a B or R file strictly into a bitmap, line by line, and reports the first thing that
 * does not fit. On failure the image may be partly filled.
 */
#include "support/manuscript_reader.h"

namespace {

std::uint16_t word_le(const Bytes& b, size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

bool refuse(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return false;
}

}  // namespace

bool read_manuscript(const Bytes& file, ManuscriptImage& image, std::string* why) {
    if (file.size() < 9) return refuse(why, "header shorter than 9 bytes");
    image.form = static_cast<char>(file[0]);
    if (image.form != 'B' && image.form != 'R') return refuse(why, "unknown form letter");
    image.x_density = word_le(file, 1);
    image.y_density = word_le(file, 3);
    image.height = word_le(file, 5);
    image.bytes_per_line = word_le(file, 7);
    // The width is a multiple of 8, so the eight pixels of a B byte never pass the line's end.
    const int width = 8 * image.bytes_per_line;
    image.pixels = Bitmap(width, image.height);
    size_t at = 9;
    for (int y = 0; y < image.height; ++y) {
        int x = 0;
        while (x < width) {
            if (at >= file.size()) return refuse(why, "data ends in line " + std::to_string(y));
            std::uint8_t byte = file[at++];
            if (image.form == 'B') {
                for (int bit = 7; bit >= 0; --bit) image.pixels.at(x++, y) = (byte >> bit) & 1;
                continue;
            }
            // The top bit is the colour and the low seven the length: 0x83 is three set pixels,
            // 0x00 is 128 clear ones.
            int length = byte & 0x7F;
            if (length == 0) length = 128;
            if (x + length > width)
                return refuse(why, "run crosses the end of line " + std::to_string(y));
            for (int i = 0; i < length; ++i) image.pixels.at(x++, y) = byte >> 7;
        }
    }
    // Leftover bytes count as an error, so a writer's surplus output is noticed.
    if (at != file.size()) return refuse(why, "bytes after the last line");
    return true;
}
