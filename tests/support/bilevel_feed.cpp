/*
 * Turns a bitmap into the scan lines of one input layout and feeds them to a bilevel writer.
 * `lay_out` makes the lines and the matching image info, and `drive` passes both through the
 * header, line and trailer calls, stopping at the first error. The output goes to a file, into
 * memory or to a stream that fails after a set number of bytes. The decode helpers at the end
 * supply the widths, layouts and pictures to run through it.
 */
#include "support/bilevel_feed.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace bilevel {

const char* layout_name(Layout layout) {
    switch (layout) {
        case Layout::ArtPlain: return "ArtPlain";
        case Layout::ArtPacked: return "ArtPacked";
        case Layout::Mac: return "Mac";
        case Layout::BlackSet: return "BlackSet";
    }
    return "?";
}

Picture lay_out(const Bitmap& b, Layout layout, std::uint16_t x_density, std::uint16_t y_density) {
    Picture p;
    p.info.x_density = x_density;
    p.info.y_density = y_density;
    switch (layout) {
        case Layout::ArtPlain: p.shown = b; break;
        // Rounds up to whole bytes: 100 becomes 107 / 8 * 8 = 104.
        case Layout::ArtPacked: p.shown = resized(b, (b.width + 7) / 8 * 8, b.height); break;
        case Layout::Mac: p.shown = resized(b, 576, 720); break;
        case Layout::BlackSet: p.shown = b; break;
    }
    p.info.width = static_cast<std::uint16_t>(p.shown.width);
    p.info.height = static_cast<std::uint16_t>(p.shown.height);
    p.info.is_art = (layout == Layout::ArtPlain || layout == Layout::ArtPacked) ? 1 : 0;
    p.info.even_padded = layout == Layout::ArtPlain ? 1 : 0;
    for (int y = 0; y < p.shown.height; ++y) {
        // Junk padding is black in the layout's own polarity: the writer must whiten it.
        Bytes row = p.info.is_art ? pack_row(p.shown, y, false, 0) : pack_row(p.shown, y, true, 1);
        // Plain lines have an even length: 17 pixels take 3 bytes and get a fourth. Its mixed bits
        // would show if a writer took them for pixels.
        if (p.info.even_padded && row.size() % 2) row.push_back(0x5A);
        p.lines.push_back(row);
    }
    return p;
}

Bytes joined_lines(const Picture& p) {
    Bytes all;
    for (const Bytes& line : p.lines) all.insert(all.end(), line.begin(), line.end());
    return all;
}

Status drive(const Writer& w, const Picture& p, int reverse, std::int16_t option, std::FILE* out) {
    if (Status s = w.write_header(p.info, option, out)) return s;
    for (size_t y = 0; y < p.lines.size(); ++y) {
        // A picture of one line gets First and never Last; two lines get First and Last.
        RowPosition position = y == 0 ? First : (y + 1 == p.lines.size() ? Last : Middle);
        if (Status s = w.write_image_data(p.info, reverse, p.lines[y].data(), position, 1, option, out))
            return s;
    }
    return w.write_trailer(p.info, option, out);
}

Status write_file(const Writer& w, const Picture& p, int reverse, std::int16_t option,
                  const std::string& path) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return static_cast<Status>(errno);
    std::setvbuf(out, nullptr, _IOFBF, 8192);
    Status s = drive(w, p, reverse, option, out);
    // Cleared so that an older error is not reported for the close. The close is tried even after
    // a failed `drive`, but the earlier status wins.
    errno = 0;
    if (std::fclose(out) != 0 && s == 0) s = write_failure_status();
    return s;
}

Capture::Capture() { out = open_memstream(&data, &size); }

Capture::~Capture() {
    // Closing must come before freeing, because the close may still write to the buffer or move
    // it.
    if (out) std::fclose(out);
    std::free(data);
}

Bytes Capture::bytes() {
    // A memory stream brings `data` and `size` up to date only on a flush or close.
    std::fflush(out);
    return Bytes(data, data + size);
}

namespace {

ssize_t refusing_write(void* cookie, const char* buf, size_t size) {
    auto* r = static_cast<RefusingStream*>(cookie);
    // Cannot wrap below zero, since no more than `room` is ever stored. With 10 accepted and 8
    // received, a write of 5 stores 2, counts one refusal and returns 2.
    size_t room = r->accepted - r->received.size();
    size_t n = size < room ? size : room;
    r->received.insert(r->received.end(), buf, buf + n);
    if (n < size) {
        // A short count (not -1) is what glibc's cookie streams turn into a failed write.
        ++r->refusals;
        errno = r->error;
    }
    return static_cast<ssize_t>(n);
}

}  // namespace

RefusingStream::RefusingStream(size_t accepted_bytes, int error_number)
    : accepted(accepted_bytes), error(error_number) {
    cookie_io_functions_t io = {};
    io.write = refusing_write;
    // The stream keeps this object's address, so the object must not be copied or moved.
    out = fopencookie(this, "wb", io);
    // Without a buffer, a refusal reaches the call that caused it and not a later flush.
    if (out) std::setvbuf(out, nullptr, _IONBF, 0);
}

RefusingStream::~RefusingStream() {
    if (out) std::fclose(out);
}

std::vector<DecodeCase> decode_cases() {
    std::vector<DecodeCase> cases;
    for (int reverse : {0, 1}) {
        // 17 needs a pad byte in the plain layout, 8 has no spare bits, and 2041 fills 256 bytes
        // with 7 bits to spare.
        for (int width : {1, 7, 8, 9, 17, 100, 2041}) {
            cases.push_back({Layout::ArtPlain, width, reverse});
            cases.push_back({Layout::ArtPacked, width, reverse});
        }
        for (int width : {1, 9, 100}) cases.push_back({Layout::BlackSet, width, reverse});
        cases.push_back({Layout::Mac, 576, reverse});
    }
    return cases;
}

std::string decode_case_name(const DecodeCase& c) {
    return std::string(layout_name(c.layout)) + "_" + std::to_string(c.width) + (c.reverse ? "_reverse" : "");
}

Bitmap decode_picture(int width) {
    int height = 12;
    Bitmap b = make_test_picture(width, height);
    Bitmap noise = make_noise(width, height, static_cast<std::uint32_t>(width) + 1);
    for (int y = height / 2; y < height; ++y)
        for (int x = 0; x < width; ++x) b.at(x, y) = noise.at(x, y);
    return b;
}

}  // namespace bilevel
