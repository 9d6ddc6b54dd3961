// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The output formats as the tests know them: the rows of tests/formats.txt,
// the one list that the C++ tests and the shell scripts read, each with the
// switch and option number that change what it writes, the programs outside
// this project that read its files, and the test tables it belongs to.
// tests/unit/format_list_test.cpp holds the list to output_formats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pixshift/pixshift.h"

// A program that reads a format's files: `command` prints a PNM of the file
// "{}"; `tools` are the programs it needs.
struct OutsideDecoder {
    std::string name;
    std::vector<std::string> tools;
    std::string command;
};

// The test tables a row belongs to.
enum FormatTables : unsigned {
    WRITER_TABLE = 1,         // the writers' decoder table, fed by the writer itself
    PROGRAM_TABLE = 2,        // the program over every input kind
    DISK_FULL = 4,            // the program writing onto a full disk
    DISK_FULL_REVERSED = 8,   // the same with reverse video
};

struct ListedFormat {
    std::string name;        // also the name of its cases
    std::string switch_;     // "" for none
    bool chosen_by_name;     // the output name's extension picks the row, not the switch
    int row;                 // of output_formats, the one that writes `extension`
    std::int16_t option;     // what the switch sets
    std::string extension;
    std::vector<OutsideDecoder> decoders;
    unsigned tables;
};

// The rows of tests/formats.txt, read on first use. A line it cannot read
// ends the test program with a message naming it.
const std::vector<ListedFormat>& format_list();

// The rows of format_list() in `table`, in order.
std::vector<const ListedFormat*> formats_in(FormatTables table);
