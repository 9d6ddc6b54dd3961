// The output formats as the tests know them: every row of output_formats
// with the switches and option numbers that change what it writes, and the
// programs outside this project that read its files. Every test table of
// formats is built from this list; tests/formats.txt holds the same rows
// for the shell scripts. A test holds both to output_formats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/image_info.h"

// A program that reads a format's files: `command` prints a PNM of the file
// "{}"; `tools` are the programs it needs.
struct OutsideDecoder {
    const char* name;
    std::vector<const char*> tools;
    const char* command;
};

// The test tables a row belongs to.
enum FormatTables : unsigned {
    WRITER_TABLE = 1,         // the writers' decoder table, fed by the writer itself
    PROGRAM_TABLE = 2,        // the program over every input kind
    DISK_FULL = 4,            // the program writing onto a full disk
    DISK_FULL_REVERSED = 8,   // the same with reverse video
};

struct ListedFormat {
    const char* name;        // also the name of its cases
    const char* switch_;     // "" for none
    bool chosen_by_name;     // the output name's extension picks the row, not the switch
    int row;                 // of output_formats
    std::int16_t option;     // what the switch sets
    const char* extension;   // output_formats[row].extension
    std::vector<OutsideDecoder> decoders;
    unsigned tables;
};

extern const std::vector<ListedFormat> format_list;

// The rows of format_list in `table`, in order.
std::vector<const ListedFormat*> formats_in(FormatTables table);
