#include "support/format_list.h"

namespace {

// libwpg embeds the bitmap in its SVG as a base64 BMP, which netpbm reads.
const std::vector<OutsideDecoder> wpg_decoders = {
    {"gm", {"gm"}, "gm convert WPG:{} pbm:-"},
    {"libwpg",
     {"wpg2svg", "base64", "bmptopnm"},
     "wpg2svg {} | grep -o 'base64,[A-Za-z0-9+/=]*' | cut -c8- | base64 -d | bmptopnm"}};
const std::vector<OutsideDecoder> tiff_decoders = {{"tifftopnm", {"tifftopnm"}, "tifftopnm {}"},
                                                   {"gm", {"gm"}, "gm convert TIFF:{} pbm:-"}};
const std::vector<OutsideDecoder> pcx_decoders = {{"pcxtoppm", {"pcxtoppm"}, "pcxtoppm {}"},
                                                  {"gm", {"gm"}, "gm convert PCX:{} pbm:-"}};
const std::vector<OutsideDecoder> gem_img_decoders = {{"gemtopnm", {"gemtopnm"}, "gemtopnm {}"}};
const std::vector<OutsideDecoder> gif_decoders = {{"giftopnm", {"giftopnm"}, "giftopnm {}"},
                                                  {"gm", {"gm"}, "gm convert GIF:{} pbm:-"}};
// Pillow (Debian's, for the system's python3) opens a 1-bit grayscale PNG in
// its mode "1", which it saves as a PBM.
const std::vector<OutsideDecoder> png_decoders = {
    {"pngtopnm", {"pngtopnm"}, "pngtopnm {} 2>/dev/null"},
    {"gm", {"gm"}, "gm convert PNG:{} pbm:-"},
    {"Pillow",
     {"/usr/bin/python3"},
     "/usr/bin/python3 -c 'import sys; from PIL import Image; "
     "Image.open(sys.argv[1]).save(sys.stdout.buffer, \"PPM\")' {}"}};
// No program reads Manuscript; the tests' own reader does.
const std::vector<OutsideDecoder> no_decoders;

}  // namespace

const std::vector<ListedFormat> format_list = {
    {"tif_intel", "/ft", false, FORMAT_TIF, 0, "tif", tiff_decoders, WRITER_TABLE | PROGRAM_TABLE | DISK_FULL},
    {"tif_motorola", "/ft-1", false, FORMAT_TIF, -1, "tif", tiff_decoders, WRITER_TABLE | PROGRAM_TABLE | DISK_FULL},
    {"wpg", "/fw", false, FORMAT_WPG, 0, "wpg", wpg_decoders, WRITER_TABLE | PROGRAM_TABLE | DISK_FULL},
    {"scg", "", true, FORMAT_SCG, 0, "scg", no_decoders, 0},
    {"scg_runs", "/fq1", true, FORMAT_SCG, 1, "scg", no_decoders, 0},
    {"bit", "/fb", false, FORMAT_BIT, 0, "bit", no_decoders, WRITER_TABLE | PROGRAM_TABLE | DISK_FULL},
    {"bit_runs", "/fb1", false, FORMAT_BIT, 1, "bit", no_decoders, WRITER_TABLE},
    {"bit_runs_negative", "/fb-3", false, FORMAT_BIT, -3, "bit", no_decoders, WRITER_TABLE},
    {"rle", "/fr", false, FORMAT_RLE, 0, "rle", no_decoders, 0},
    {"rle_runs", "/fr1", false, FORMAT_RLE, 1, "rle", no_decoders, PROGRAM_TABLE | DISK_FULL},
    {"img", "/fi", false, FORMAT_IMG, 0, "img", gem_img_decoders, WRITER_TABLE | PROGRAM_TABLE | DISK_FULL},
    {"gif", "/fg", false, FORMAT_GIF, 0, "gif", gif_decoders, WRITER_TABLE | PROGRAM_TABLE | DISK_FULL},
    {"pcx", "/fp", false, FORMAT_PCX, 0, "pcx", pcx_decoders, WRITER_TABLE | PROGRAM_TABLE | DISK_FULL_REVERSED},
    {"png", "/fn", false, FORMAT_PNG, 0, "png", png_decoders, WRITER_TABLE | PROGRAM_TABLE},
    {"png_level_1", "/fn1", false, FORMAT_PNG, 1, "png", png_decoders, WRITER_TABLE},
    {"png_level_6", "/fn6", false, FORMAT_PNG, 6, "png", png_decoders, 0},
    {"png_level_9", "/fn9", false, FORMAT_PNG, 9, "png", png_decoders, WRITER_TABLE | DISK_FULL},
};

std::vector<const ListedFormat*> formats_in(FormatTables table) {
    std::vector<const ListedFormat*> rows;
    for (const ListedFormat& f : format_list)
        if (f.tables & table) rows.push_back(&f);
    return rows;
}
