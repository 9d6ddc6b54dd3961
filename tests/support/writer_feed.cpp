/*
 * Turns a bitmap into the scan lines of a chosen layout and plays them into a writer's three
 * operations. feed_lines builds the lines together with the ImageInfo that describes them, and
 * drive_writer passes both on in the order header, lines, trailer. write_picture_file adds the
 * stream around that and folds the result of closing it into the status. The picture kept in
 * FedPicture is what the output should show, which for packed lines is wider than the input.
 */
#include "support/writer_feed.h"

#include <gtest/gtest.h>

#include <cerrno>

const char* layout_name(Layout layout) {
    switch (layout) {
        case Layout::ArtPlain: return "ArtPlain";
        case Layout::ArtPacked: return "ArtPacked";
        case Layout::Mac: return "Mac";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

FedPicture feed_lines(const Bitmap& b, Layout layout, std::uint16_t x_density,
                      std::uint16_t y_density) {
    FedPicture fed;
    fed.info.x_density = x_density;
    fed.info.y_density = y_density;
    fed.info.height = static_cast<std::uint16_t>(b.height);
    fed.picture = b;
    switch (layout) {
        case Layout::ArtPlain:
            fed.info.is_art = 1;
            fed.info.even_padded = 1;
            for (int y = 0; y < b.height; ++y) {
                Bytes row = pack_row(b, y, false, 0);
                // Rows are brought to an even length: 3 bytes become 4, and 2 stay 2. A set bit is
                // white here, so the 0x00 added is black junk.
                if (row.size() % 2) row.push_back(0x00);
                fed.lines.push_back(row);
            }
            break;
        case Layout::ArtPacked:
            fed.info.is_art = 1;
            // Rounds the width up to whole bytes: 13 gives (13 + 7) / 8 * 8 = 16, and 16 stays 16.
            // The lines are then packed from the widened picture, not from b.
            fed.picture = resized(b, (b.width + 7) / 8 * 8, b.height);
            for (int y = 0; y < b.height; ++y) fed.lines.push_back(pack_row(fed.picture, y, false, 1));
            break;
        case Layout::Mac:
            for (int y = 0; y < b.height; ++y) fed.lines.push_back(pack_row(b, y, true, 1));
            break;
    }
    // Set after the switch because ArtPacked may have widened the picture.
    fed.info.width = static_cast<std::uint16_t>(fed.picture.width);
    return fed;
}

Bytes joined_lines(const FedPicture& fed) {
    Bytes all;
    for (const Bytes& line : fed.lines) all.insert(all.end(), line.begin(), line.end());
    return all;
}

Status drive_writer(const WriterOps& ops, const FedPicture& fed, int reverse, std::int16_t option,
                    std::FILE* out) {
    if (Status s = ops.write_header(fed.info, option, out)) return s;
    for (size_t y = 0; y < fed.lines.size(); ++y) {
        // A picture of one line is sent as First alone, with no Last; two lines give First and
        // Last.
        RowPosition position = y == 0 ? First : (y + 1 == fed.lines.size() ? Last : Middle);
        // A copy of exactly the driver's length, so a read beyond it is caught by sanitizers.
        Bytes line = fed.lines[y];
        if (Status s = ops.write_image_data(fed.info, reverse, line.data(), position, 1, option, out))
            return s;
        // The writer gets a pointer it could write through, so the copy is compared with the
        // original after each call.
        if (line != fed.lines[y]) ADD_FAILURE() << "the writer changed the caller's line " << y;
    }
    return ops.write_trailer(fed.info, option, out);
}

Status write_picture_file(const WriterOps& ops, const FedPicture& fed, int reverse,
                          std::int16_t option, const std::string& path) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return static_cast<Status>(errno);
    // setvbuf has to come before any other operation on the stream. With a null buffer the library
    // allocates its own.
    std::setvbuf(out, nullptr, _IOFBF, 8192);
    Status s = drive_writer(ops, fed, reverse, option, out);
    // Cleared so that errno afterwards speaks of the close and not of an earlier call. Buffered
    // bytes may reach the disk only in fclose, so a full disk can first show here; an earlier
    // status is kept.
    errno = 0;
    if (std::fclose(out) != 0 && s == 0) s = write_failure_status();
    return s;
}
