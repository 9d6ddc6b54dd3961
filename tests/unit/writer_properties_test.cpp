// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// What every writer does alike, over one table of writer rows: a full disk,
// several lines in one call, the option number where the format has none,
// and a width whose lines hold no bytes.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "support/failing_output.h"
#include "support/format_list.h"
#include "support/support.h"
#include "support/writer_harness.h"
#include "writers/writer_context.h"

namespace {

// What a file of a width without bytes must hold beyond its size; empty
// when it does.
using WidthlessCheck = std::string (*)(const Bytes& file, std::uint16_t width, std::int16_t option);

std::string no_check(const Bytes&, std::uint16_t, std::int16_t) { return ""; }

struct WriterRow {
    const char* name;  // a row of format_list
    // A full disk: the picture (noise of this seed, 0 for the test picture)
    // and what a line and the trailer give on an unbuffered full device.
    std::uint32_t full_disk_seed = 0;
    Status unbuffered_line = ENOSPC;
    Status unbuffered_trailer = 0;
    // Several lines in one call: the factor of the width that seeds the
    // noise, whether a call of no lines, with no header before it, writes
    // nothing, and whether the last line needs a Last call of its own.
    std::uint32_t one_call_seed = 1;
    bool no_lines_write_nothing = true;
    bool last_line_alone = false;
    bool ignores_option = false;
    // A width without bytes: whether only 0 is one (a line's bytes counted
    // in 32 bits, not 16), the status of the header and of the first line,
    // the bytes written after the header, and what the file must hold.
    bool only_width_0_is_widthless = false;
    Status widthless_header_status = 0;
    Status widthless_status = ERR_NO_MEMORY;
    std::size_t widthless_after_header = 0;
    WidthlessCheck widthless_check = no_check;
};

std::string gem_width_in_header(const Bytes& file, std::uint16_t width, std::int16_t) {
    if (file.size() < 14 || file[12] * 256 + file[13] != width) return "the header does not hold the width";
    return "";
}

std::string manuscript_header_alone(const Bytes& file, std::uint16_t, std::int16_t option) {
    const Bytes header = {static_cast<std::uint8_t>(option ? 0x52 : 0x42), 0x48, 0x00, 0x48, 0x00, 0x03, 0x00,
                          0x00, 0x00};
    return file == header ? "" : "not the header alone";
}

std::string wpg_record_header(const Bytes& file, std::uint16_t width, std::int16_t) {
    const Bytes header = {0x0B, 0xFF, 0x00, 0x80, 0x0A, 0x00, static_cast<std::uint8_t>(width & 0xFF),
                          static_cast<std::uint8_t>(width >> 8), 0x03, 0x00, 0x01, 0x00, 0x48, 0x00, 0x48, 0x00};
    if (file.size() != 40 || Bytes(file.begin() + 24, file.end()) != header) return "not the bitmap record's header";
    return "";
}

std::string nothing_written(const Bytes& file, std::uint16_t, std::int16_t) {
    return file.empty() ? "" : "bytes were written";
}

const WriterRow writer_rows[] = {
    // GEM IMG codes no line for a width without bytes: the file is its header.
    {.name = "img", .one_call_seed = 3, .ignores_option = true, .widthless_status = 0,
     .widthless_check = gem_width_in_header},
    {.name = "bit", .full_disk_seed = 6, .one_call_seed = 7, .widthless_check = manuscript_header_alone},
    {.name = "bit_runs", .full_disk_seed = 6, .one_call_seed = 7, .widthless_check = manuscript_header_alone},
    // PCX has no trailer; its header holds the byte count a line needs.
    {.name = "pcx", .full_disk_seed = 5, .one_call_seed = 11, .ignores_option = true},
    {.name = "tif_intel", .full_disk_seed = 3, .unbuffered_trailer = ENOSPC, .one_call_seed = 5},
    {.name = "tif_motorola", .full_disk_seed = 3, .unbuffered_trailer = ENOSPC, .one_call_seed = 5},
    // WPG's First call writes its bitmap record's header whatever its line
    // count, and before it finds the lines empty.
    {.name = "wpg", .full_disk_seed = 7, .unbuffered_trailer = ENOSPC, .one_call_seed = 13,
     .no_lines_write_nothing = false, .ignores_option = true, .widthless_after_header = 16,
     .widthless_check = wpg_record_header},
    // GIF's First call writes the minimum code size whatever its line count,
    // and only a Last call ends the code stream of a picture of several
    // lines. Its lines are counted in 32 bits, so that only width 0 has no
    // bytes, found after that byte.
    {.name = "gif", .full_disk_seed = 8, .unbuffered_trailer = ENOSPC, .one_call_seed = 17,
     .no_lines_write_nothing = false, .last_line_alone = true, .ignores_option = true,
     .only_width_0_is_widthless = true, .widthless_after_header = 1},
    // PNG's lines go into the stream its header opens, and a header that
    // cannot open one refuses the width and writes nothing; without a
    // stream a line and the trailer fail.
    {.name = "png", .full_disk_seed = 9, .unbuffered_line = ERR_WRITE_FAILED, .unbuffered_trailer = ERR_WRITE_FAILED,
     .one_call_seed = 19, .no_lines_write_nothing = false, .widthless_header_status = ERR_NO_MEMORY,
     .widthless_check = nothing_written},
};

const ListedFormat& listed(const WriterRow& row) {
    for (const ListedFormat& f : format_list())
        if (f.name == row.name) return f;
    ADD_FAILURE() << row.name << " is no row of format_list";
    return format_list().front();
}

void PrintTo(const WriterRow& row, std::ostream* os) { *os << row.name; }

class WriterProperties : public ::testing::TestWithParam<WriterRow> {
protected:
    const ListedFormat& format() const { return listed(GetParam()); }
    Writer writer() const { return writer_of(format().row); }
    std::int16_t option() const { return format().option; }
};

TEST_P(WriterProperties, FullDiskGivesEnospc) {
    const WriterRow& row = GetParam();
    const Writer w = writer();
    const Bitmap picture =
        row.full_disk_seed ? make_noise(576, 720, row.full_disk_seed) : make_test_picture(576, 720);
    const FedPicture p = lay_out(picture, Layout::Mac);
    WriterContext context;

    // With the driver's buffer the header fits, and the lines run out of room.
    std::FILE* buffered = open_full_device(true);
    SKIP_WITHOUT(buffered, "full device");
    ASSERT_EQ(w.write_header(context, p.info, option(), buffered), 0);
    const std::vector<Call> calls = one_call_per_line(p.lines.size());
    Status status = 0;
    for (std::size_t y = 0; y < p.lines.size() && status == 0; ++y)
        status = w.write_image_data(context, p.info, 0, p.lines[y].data(), calls[y].position, 1, option(), buffered);
    EXPECT_EQ(status, ENOSPC);
    close_full_device(buffered);

    // Unbuffered, each operation meets the full device at its first write.
    std::FILE* out = open_full_device(false);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(w.write_header(context, p.info, option(), out), ENOSPC);
    close_full_device(out);
    out = open_full_device(false);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(w.write_image_data(context, p.info, 0, p.lines[0].data(), First, 1, option(), out), row.unbuffered_line);
    close_full_device(out);
    out = open_full_device(false);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(w.write_trailer(context, p.info, option(), out), row.unbuffered_trailer);
    close_full_device(out);
}

TEST_P(WriterProperties, SeveralLinesInOneCallMatchOneCallEach) {
    const bool no_lines_write_nothing = GetParam().no_lines_write_nothing;
    const std::vector<Call> calls = GetParam().last_line_alone ? std::vector<Call>{{First, 1}, {Middle, 2}, {Last, 1}}
                                    : no_lines_write_nothing   ? std::vector<Call>{{First, 0}, {First, 4}}
                                                               : std::vector<Call>{{First, 4}};
    // Odd byte counts with even_padded 1 put lines a byte further apart than even ones and packed lines.
    for (Layout layout : {Layout::ArtPlain, Layout::ArtPacked, Layout::Mac}) {
        for (int width : {9, 17, 24, 100}) {
            const FedPicture fed =
                lay_out(make_noise(width, 4, static_cast<std::uint32_t>(width) * GetParam().one_call_seed), layout);
            EXPECT_EQ(written_file(writer(), fed, 1, option(), calls), written_file(writer(), fed, 1, option()))
                << layout_name(layout) << " " << width;
        }
    }
    if (no_lines_write_nothing) {
        OutputFile out;
        const Bytes line(4, 0xA5);
        WriterContext context;
        EXPECT_EQ(writer().write_image_data(context, info_of(9, 5), 0, line.data(), First, 0, option(), out.out()), 0);
        EXPECT_TRUE(out.bytes().empty()) << "a line count of 0 writes nothing";
    }
}

// The writers whose format has no use for the option number.
class WriterWithoutOptions : public WriterProperties {};

TEST_P(WriterWithoutOptions, OptionNumberChangesNothing) {
    for (const Bitmap& picture : {make_test_picture(21, 5), make_test_picture(17, 5)}) {
        const FedPicture fed = lay_out(picture, Layout::ArtPlain);
        const Bytes plain = written_file(writer(), fed, 0, 0);
        for (std::int16_t option : {-7, 3, 1, -1, 2, 7, 32767, -32768})
            EXPECT_EQ(written_file(writer(), fed, 0, option), plain) << picture.width << " option " << option;
    }
}

TEST_P(WriterProperties, WidthWithoutBytesIsRefusedOrWritesNoLine) {
    const WriterRow& row = GetParam();
    const Writer w = writer();
    // The byte count is 0 for a width of 0 and, W + 7 overflowing 16 bits, above 65528.
    const std::vector<std::uint16_t> widths =
        row.only_width_0_is_widthless ? std::vector<std::uint16_t>{0} : std::vector<std::uint16_t>{0, 65529, 65535};
    for (std::uint16_t width : widths) {
        SCOPED_TRACE(width);
        OutputFile out;
        const ImageInfo info = info_of(width, 3);
        WriterContext context;
        const Bytes line(8192, 0xAA);
        ASSERT_EQ(w.write_header(context, info, option(), out.out()), row.widthless_header_status);
        const std::size_t header = out.bytes().size();
        if (row.widthless_header_status == 0) {
            EXPECT_EQ(w.write_image_data(context, info, 0, line.data(), First, 1, option(), out.out()),
                      row.widthless_status);
        }
        if (row.widthless_header_status == 0 && row.widthless_status == 0) {
            EXPECT_EQ(w.write_image_data(context, info, 1, line.data(), Middle, 1, option(), out.out()), 0);
            EXPECT_EQ(w.write_image_data(context, info, 2, line.data(), Last, 1, option(), out.out()), 0);
            EXPECT_EQ(w.write_trailer(context, info, option(), out.out()), 0);
        }
        ASSERT_EQ(out.close(), 0);
        const Bytes file = out.bytes();
        EXPECT_EQ(file.size(), header + row.widthless_after_header);
        EXPECT_EQ(row.widthless_check(file, width, option()), "");
    }
}

std::string row_name(const ::testing::TestParamInfo<WriterRow>& info) { return info.param.name; }

std::vector<WriterRow> rows_without_options() {
    std::vector<WriterRow> rows;
    for (const WriterRow& row : writer_rows)
        if (row.ignores_option) rows.push_back(row);
    return rows;
}

// Every writer of output_formats is a case: the Manuscript rows share one.
TEST(WriterRows, EveryWriterOfTheTableHasARow) {
    for (int format = FORMAT_NONE + 1; format < OUTPUT_FORMAT_COUNT; ++format) {
        const WriteImageDataFn writes = output_formats[format].write_image_data;
        const bool has_row = std::any_of(std::begin(writer_rows), std::end(writer_rows), [&](const WriterRow& row) {
            return output_formats[listed(row).row].write_image_data == writes;
        });
        EXPECT_TRUE(has_row) << "the writer of " << output_formats[format].extension << " has no row";
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, WriterProperties, ::testing::ValuesIn(writer_rows), row_name);
INSTANTIATE_TEST_SUITE_P(Writers, WriterWithoutOptions, ::testing::ValuesIn(rows_without_options()), row_name);

}  // namespace
