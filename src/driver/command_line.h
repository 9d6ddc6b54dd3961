// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The banner, the help screen and the parsing of the command line into the
// settings of a run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pixshift/pixshift.h"

struct Settings {
    std::string input_name;   // first file name, "." and "art" appended when it has no extension
    std::string output_name;  // second file name, or empty
    std::uint16_t x_density = 0;  // 0: not given
    std::uint16_t y_density = 0;
    bool reverse_video = false;
    int forced_format = FORMAT_NONE;  // row of output_formats
    std::int16_t option_number = 0;
};

enum class ParseOutcome { Run, Help, Version, UnknownSwitch };

struct ParseResult {
    ParseOutcome outcome = ParseOutcome::Run;
    std::string bad_argument;  // the whole argument, for UnknownSwitch
};

// The characters a switch begins with; an argument beginning with "/" that
// holds a second "/" is a path.
inline constexpr std::string_view SWITCH_MARKS = "-/";

inline constexpr std::size_t TYPED_NAME_LIMIT = 59;
// A typed name cut to its first TYPED_NAME_LIMIT bytes, or fewer where the
// cut would split a UTF-8 character: then the whole character goes.
std::string cut_typed_name(const std::string& arg);
inline constexpr int HELP_LINE_COUNT = 46;

extern const char* const banner_first_line;
// Defined with std::to_array, so a line left out or added is a build error.
extern const std::array<const char*, HELP_LINE_COUNT> help_lines;

// Parses the arguments after the program name, left to right. An empty list
// asks for the help screen, as do "--help" and "/?"; "--version" asks for the
// version line.
[[nodiscard]] ParseResult parse_arguments(const std::vector<std::string>& args, Settings& settings);

// A decimal number as the switches read it: leading blanks, tabs and
// line-control characters skipped, one sign, digits up to the first other
// character, the value wrapped to 16 bits.
[[nodiscard]] std::uint16_t parse_decimal(const char* text);

// The format row for a /f letter, or FORMAT_NONE when the letter names none.
[[nodiscard]] int format_for_letter(char letter);

// One key from the keyboard: its code, 0 for an extended key, -1 when no key
// can be read any more.
using KeyReader = int (*)();

// Shows the help screen page by page; every page break waits for a key.
void show_help(KeyReader read_key);
