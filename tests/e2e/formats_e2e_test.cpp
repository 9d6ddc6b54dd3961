// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Every writer, and the real program over every input kind, decoded by the
// programs people use and by the harness's own decoders: a file must hold
// exactly the pixels it was given. One table of writers and pictures, and
// each format's decoders as its columns.
#include <cstdio>
#include <string>
#include <vector>

#include "support/format_list.h"
#include "support/output_decoders.h"
#include "support/process.h"
#include "support/support.h"
#include "support/writer_harness.h"

namespace {

// What the harness's decoder (the fuzz harness's own) finds in `file`, the
// file of `format` for a picture of `info`: empty when it shows exactly
// `expected` and its padding bits are white before reverse video (GIF
// stores no padding bits).
std::string harness_mismatch(int format, std::int16_t option, const ImageInfo& info, int reverse, const Bytes& file,
                             const Bitmap& expected) {
    const DecodedOutput d = decode_output(output_formats[format].extension, option, info, file);
    if (!d.error.empty()) return "unreadable: " + d.error;
    if (d.lines.size() != info.height) return "decoded " + std::to_string(d.lines.size()) + " lines";
    const int n = line_bytes(info.width);
    Bitmap shown(info.width, info.height);
    for (int y = 0; y < info.height; ++y) {
        const Bytes& line = d.lines[y];
        if (line.size() < static_cast<std::size_t>(n)) return "line " + std::to_string(y) + " too short";
        for (int x = 0; x < 8 * n; ++x) {
            const bool black = ((line[x >> 3] >> (7 - (x & 7))) & 1) == (d.set_is_black ? 1 : 0);
            if (x < info.width) {
                shown.at(x, y) = black;
            } else if (format != FORMAT_GIF && black != (reverse != 0)) {
                return "padding bit " + std::to_string(x) + " of line " + std::to_string(y) + " is " +
                       (black ? "black" : "white");
            }
        }
    }
    if (shown != expected) return describe_difference(expected, shown);
    return "";
}

// ---------------------------------------------------------------------------
// The writers' table: every writer (with each option that changes its file)
// over pictures of every input layout and width, both polarities; each
// format's decoders read every file.

enum class Content { Mixed, TestPicture, Noise, Black, White, Stripes };

// How the lines reach the writer: one call each, all in one First call, or
// the first line, the middle ones together, the last line.
enum class Feeding { PerLine, OneCall, Grouped };

// What a WPG file of the picture must contain for the row to test what it says.
enum class WpgShape { Any, LongRecord, FullRepeat };

struct PictureCase {
    Layout layout;
    int width, height;
    Content content;
    Feeding feeding = Feeding::PerLine;
    WpgShape wpg = WpgShape::Any;
    const char* skipped_decoder = nullptr;  // a decoder that cannot take the picture
};

struct TableRow {
    const ListedFormat* writer;
    PictureCase picture;
    int reverse;
};

Bitmap make_picture(const PictureCase& c) {
    switch (c.content) {
        case Content::Mixed: {
            // Long runs on top, noise below.
            Bitmap b = make_test_picture(c.width, c.height);
            const Bitmap noise = make_noise(c.width, c.height, static_cast<std::uint32_t>(c.width) + 1);
            for (int y = c.height / 2; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) b.at(x, y) = noise.at(x, y);
            return b;
        }
        case Content::TestPicture: return make_test_picture(c.width, c.height);
        case Content::Noise: return make_noise(c.width, c.height, static_cast<std::uint32_t>(c.width * 7 + c.height));
        case Content::Black: return make_solid(c.width, c.height, true);
        case Content::White: return make_solid(c.width, c.height, false);
        case Content::Stripes: {
            // Runs of more than 255 equal lines, broken by one line near the top.
            Bitmap b(c.width, c.height);
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) b.at(x, y) = (y / 280 + x) % 3 == 0 || y == 5;
            return b;
        }
    }
    return {};
}

std::vector<Call> calls_for(Feeding feeding, std::size_t height) {
    const auto h = static_cast<std::uint16_t>(height);
    switch (feeding) {
        case Feeding::PerLine: return one_call_per_line(height);
        case Feeding::OneCall: return {{First, h}};
        case Feeding::Grouped: return {{First, 1}, {Middle, static_cast<std::uint16_t>(h - 2)}, {Last, 1}};
    }
    return {};
}

std::vector<PictureCase> pictures_for(const ListedFormat& w) {
    std::vector<PictureCase> pictures;
    // Every padding case: 0 to 7 bits, an odd and an even byte count, one
    // and two items of GEM's 255-byte bit strings, lines of 512 bytes.
    for (Layout layout : {Layout::ArtPlain, Layout::ArtPacked, Layout::Mac})
        for (int width : {1, 7, 8, 9, 13, 17, 100, 2041, 2048, 2049, 4100})
            pictures.push_back({layout, width, 12, Content::Mixed});
    // Full pages.
    for (Content content : {Content::TestPicture, Content::Noise, Content::Black, Content::White})
        pictures.push_back({Layout::Mac, 576, 720, content});
    // Noise that fills GIF's code table again and again, and a WPG bitmap
    // record of more than 65536 bytes.
    pictures.push_back({Layout::ArtPlain, 2041, 300, Content::Noise});
    pictures.push_back({Layout::ArtPacked, 1000, 90, Content::Noise});
    pictures.push_back({Layout::ArtPacked, 1600, 400, Content::Noise, Feeding::PerLine, WpgShape::LongRecord});
    // A picture one line high passes its only line as First.
    pictures.push_back({Layout::ArtPlain, 37, 1, Content::Noise});
    // Several lines in one call: WPG codes runs of equal lines as repeats.
    // GIF finishes its picture only at a Last call or a one-line picture.
    if (w.row != FORMAT_GIF)
        pictures.push_back({Layout::ArtPlain, 17, 600, Content::Stripes, Feeding::OneCall, WpgShape::FullRepeat});
    pictures.push_back({Layout::ArtPlain, 17, 600, Content::Stripes, Feeding::Grouped, WpgShape::FullRepeat});
    // The widest lines PCX keeps the byte count of; netpbm reads Xmax as a
    // signed number and refuses this width.
    if (w.row == FORMAT_PCX)
        pictures.push_back({Layout::ArtPlain, 65521, 2, Content::Noise, Feeding::PerLine, WpgShape::Any, "pcxtoppm"});
    return pictures;
}

std::vector<TableRow> table_rows() {
    std::vector<TableRow> rows;
    for (const ListedFormat* w : formats_in(WRITER_TABLE))
        for (const PictureCase& p : pictures_for(*w))
            for (int reverse : {0, 1}) rows.push_back({w, p, reverse});
    return rows;
}

std::string row_name(const TableRow& r) {
    static const char* const contents[] = {"", "_picture", "_noise", "_black", "_white", "_stripes"};
    static const char* const feedings[] = {"", "_one_call", "_grouped"};
    return r.writer->name + "_" + layout_name(r.picture.layout) + "_" + std::to_string(r.picture.width) +
           "x" + std::to_string(r.picture.height) + contents[static_cast<int>(r.picture.content)] +
           feedings[static_cast<int>(r.picture.feeding)] + (r.reverse ? "_reverse" : "");
}

void PrintTo(const TableRow& r, std::ostream* os) { *os << row_name(r); }

// The WPG coded lines hold a repeat code of 255 lines.
bool has_full_repeat(const Bytes& file) {
    for (std::size_t i = 40; i + 1 < file.size(); ++i)
        if (file[i] == 0x00 && file[i + 1] == 0xFF) return true;
    return false;
}

class WriterDecoders : public testing::TestWithParam<TableRow> {};

TEST_P(WriterDecoders, EveryDecoderSeesExactPixels) {
    const TableRow& row = GetParam();
    const int format = row.writer->row;
    const std::int16_t option = row.writer->option;
    const FedPicture p = lay_out(make_picture(row.picture), row.picture.layout, 300, 150);
    const Bitmap expected = row.reverse ? inverted(p.shown) : p.shown;
    TempDir dir;
    const std::string path = dir / (std::string("picture.") + output_formats[format].extension);
    ASSERT_EQ(write_picture_file(writer_of(format), p, row.reverse, option, path,
                                 calls_for(row.picture.feeding, p.lines.size())),
              0);
    const Bytes file = read_file(path);

    if (format == FORMAT_WPG && row.picture.wpg == WpgShape::LongRecord) {
        ASSERT_GT(file.size(), 65536u + 30u);
        EXPECT_GE(file[26], 0x01) << "a high length word above 0x8000";
    }
    if (format == FORMAT_WPG && row.picture.wpg == WpgShape::FullRepeat) {
        EXPECT_TRUE(has_full_repeat(file));
    }

    // The harness's decoders: as the fuzz harness compares, and line by line with the padding.
    EXPECT_EQ(pixel_mismatch(output_formats[format].extension, option, p.info, row.reverse, p.lines, file), "");
    EXPECT_EQ(harness_mismatch(format, option, p.info, row.reverse, file, expected), "");
    if (format == FORMAT_BIT) {
        ManuscriptImage image;
        ASSERT_TRUE(read_manuscript(file, image));
        EXPECT_EQ(image.x_density, 300);
        EXPECT_EQ(image.y_density, 150);
    }

    for (const OutsideDecoder& d : row.writer->decoders) {
        if (row.picture.skipped_decoder && d.name == row.picture.skipped_decoder) continue;
        for (const std::string& tool : d.tools) REQUIRE_TOOL(tool);
        Bitmap decoded;
        std::string diagnostics;
        ASSERT_TRUE(decode_with(d.command, path, decoded, &diagnostics)) << d.name << ": " << diagnostics;
        EXPECT_EQ(decoded, expected) << d.name << ": " << describe_difference(expected, decoded);
    }
    if (format == FORMAT_TIF) {
        REQUIRE_TOOL("tiffinfo");
        RunResult info = run_shell("tiffinfo " + shell_quote(path) + " 2>&1");
        EXPECT_EQ(info.status, 0) << info.out;
        EXPECT_EQ(info.out.find("arning"), std::string::npos) << info.out;
        EXPECT_NE(info.out.find("Resolution: 300, 150\n"), std::string::npos) << info.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, WriterDecoders, testing::ValuesIn(table_rows()),
                         [](const auto& info) { return row_name(info.param); });

// ---------------------------------------------------------------------------
// The real program over every input kind

struct Input {
    std::string file;  // name in the run's directory
    Bitmap expected;   // what the output must show without reverse video
    std::string same_as = "";  // an input whose output must be this one's, byte for byte
};

// Pictures of every kind: ART at awkward widths (the plain ones also with
// a left edge, which reads as plain), and full pages.
std::vector<Input> write_inputs(const TempDir& d) {
    std::vector<Input> inputs;
    int widths[] = {1, 7, 8, 9, 17, 100, 2041};
    for (int w : widths) {
        Bitmap b = make_test_picture(w, 13);
        std::string n = std::to_string(w);
        write_file(d / ("plain" + n + ".art"), art_plain(b));
        inputs.push_back({"plain" + n, b});
        write_file(d / ("edge" + n + ".art"), art_left_edge(b, static_cast<std::uint16_t>(3 * w + 1), 17));
        inputs.push_back({"edge" + n, b, "plain" + n});
        write_file(d / ("packed" + n + ".art"), art_packed(b, 0, 0));
        inputs.push_back({"packed" + n, resized(b, (w + 7) / 8 * 8, 13)});
    }
    Bitmap page = make_test_picture(576, 720);
    Bitmap noise = make_noise(576, 720, 5);
    write_file(d / "bare.mac", macpaint(page, false));
    write_file(d / "wrapped.mac", macpaint(noise, true));
    write_file(d / "page.pub", pub_page(page));
    inputs.push_back({"bare", page});
    inputs.push_back({"wrapped", noise});
    inputs.push_back({"page", page});
    return inputs;
}

struct FormatRun {
    const ListedFormat* format;
    bool reverse;
};

std::string run_name(const FormatRun& run) { return run.format->name + (run.reverse ? "_reverse" : ""); }

void PrintTo(const FormatRun& run, std::ostream* os) { *os << run_name(run); }

std::vector<FormatRun> format_runs() {
    std::vector<FormatRun> runs;
    for (const ListedFormat* f : formats_in(PROGRAM_TABLE))
        for (bool reverse : {false, true}) runs.push_back({f, reverse});
    return runs;
}

class EveryFormat : public ::testing::TestWithParam<FormatRun> {};

TEST_P(EveryFormat, EveryInputKindDecodesExactly) {
    const ListedFormat& f = *GetParam().format;
    const bool reverse = GetParam().reverse;
    const std::vector<OutsideDecoder> decoders = f.decoders;
    for (const OutsideDecoder& d : decoders)
        for (const std::string& tool : d.tools) REQUIRE_TOOL(tool);
    TempDir d;
    std::vector<Input> inputs = write_inputs(d);
    std::vector<std::string> args = {"*.*", f.switch_};
    if (reverse) args.push_back("/v");
    RunResult r = run_pixshift(d.path, args);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.err, "");
    ASSERT_NE(r.out.find(std::to_string(inputs.size()) + " conversion(s) completed."), std::string::npos) << r.out;
    for (const Input& in : inputs) {
        const std::string output = d / (in.file + "." + f.extension);
        const Bitmap expected = reverse ? inverted(in.expected) : in.expected;
        ImageInfo info;
        info.width = static_cast<std::uint16_t>(expected.width);
        info.height = static_cast<std::uint16_t>(expected.height);
        EXPECT_EQ(harness_mismatch(f.row, f.option, info, reverse, read_file(output), expected), "") << in.file;
        for (const OutsideDecoder& decoder : decoders) {
            Bitmap got;
            std::string why;
            ASSERT_TRUE(decode_with(decoder.command, output, got, &why)) << decoder.name << " " << in.file << ": " << why;
            EXPECT_EQ(got, expected) << decoder.name << " " << in.file << ": " << describe_difference(expected, got);
        }
        if (!in.same_as.empty()) {
            EXPECT_TRUE(read_file(output) == read_file(d / (in.same_as + "." + f.extension))) << in.file;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryFormat, ::testing::ValuesIn(format_runs()),
                         [](const auto& info) { return run_name(info.param); });

TEST(TiffOutput, TiffinfoWarnsOfNothingAndShowsTheDensities) {
    REQUIRE_TOOL("tiffinfo");
    TempDir d;
    write_file(d / "A.ART", art_packed(make_test_picture(100, 30), 300, 150));
    for (const char* order : {"/ft", "/ft-1"}) {
        ASSERT_EQ(run_pixshift(d.path, {"A", order}).status, 0);
        RunResult info = run_shell("tiffinfo A.TIF", d.path);
        EXPECT_EQ(info.status, 0);
        EXPECT_EQ(info.err, "") << order;
        EXPECT_NE(info.out.find("Resolution: 300, 150\n"), std::string::npos) << info.out;
        EXPECT_NE(info.out.find("Image Width: 104 Image Length: 30"), std::string::npos) << info.out;
    }
}

}  // namespace
