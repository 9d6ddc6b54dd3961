// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// One picture through the reader and a writer, as the run drives them.
#include <cerrno>

#include "driver/failure.h"
#include "support/process.h"
#include "support/support.h"

namespace {

TEST(ConvertPicture, GenuineReadErrorIsADataFailureWithTheSystemNumber) {
    TempDir d;
    // A stream opened for writing only: every read fails with EBADF, which is
    // an error of the stream and not the end of the file.
    for (PictureKind kind : {ArtPlain, ArtPacked, MacBare}) {
        std::FILE* in = std::fopen((d / "in").c_str(), "wb");
        std::FILE* out = std::fopen((d / "out").c_str(), "wb");
        ASSERT_TRUE(in && out);
        ImageInfo info;
        info.width = 16;
        info.height = 3;
        info.x_density = info.y_density = 72;
        info.is_art = kind == MacBare ? 0 : 1;
        PictureSource source = {in, kind, 2};
        std::uint8_t row[2];
        Failure f = failure_of(convert_picture(info, source, output_formats[FORMAT_WPG], false, 0, out, row));
        EXPECT_STREQ(f.message, CANT_READ_IMAGE_DATA) << kind;
        EXPECT_EQ(f.consequence, Consequence::Fatal) << kind;
        EXPECT_EQ(f.name, ShownName::Input) << kind;
        EXPECT_EQ(f.number, EBADF) << kind;
        std::fclose(in);
        std::fclose(out);
    }
}

TEST(ConvertPicture, EveryLineGoesToTheWriterInOrder) {
    TempDir d;
    Bitmap picture = make_test_picture(24, 5);
    write_file(d / "in", art_packed(picture, 0, 0));
    std::FILE* in = std::fopen((d / "in").c_str(), "rb");
    std::FILE* out = std::fopen((d / "out.tif").c_str(), "wb");
    ASSERT_TRUE(in && out);
    ASSERT_EQ(std::fseek(in, 12, SEEK_SET), 0);
    ImageInfo info;
    info.width = 24;
    info.height = 5;
    info.x_density = info.y_density = 72;
    info.is_art = 1;
    std::uint8_t row[3];
    int announced = 0;
    Failure f = failure_of(convert_picture(info, {in, ArtPacked, 3}, output_formats[FORMAT_TIF], false, 0, out,
                                           row, [&](const ImageInfo&) { ++announced; }));
    std::fclose(in);
    std::fclose(out);
    EXPECT_FALSE(f) << f.message;
    EXPECT_EQ(announced, 1);
    REQUIRE_TOOL("tifftopnm");
    Bitmap got;
    ASSERT_TRUE(decode_with("tifftopnm {} 2>/dev/null", d / "out.tif", got));
    EXPECT_EQ(got, picture);
}

}  // namespace
