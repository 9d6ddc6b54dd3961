// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Helpers shared by the tests: temporary directories, files, and the lines
// every run prints. Portable: the Windows build of the tests uses them too;
// running programs is in process.h.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixtures.h"

// The pixshift this build made, beside its other programs.
std::string pixshift_binary();
std::string source_dir();

// The banner's first line, with its line break: all that --version prints,
// and the first line of every run, which follows it with an empty line.
extern const std::string banner_line;
// The last line of a run that got as far as its file names.
std::string conversions_completed(int count);  // "N conversion(s) completed.\n"

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

bool write_file(const std::string& path, const Bytes& data);
bool write_file(const std::string& path, const std::string& data);
Bytes read_file(const std::string& path);
std::string read_text(const std::string& path);
bool file_exists(const std::string& path);
std::vector<std::string> list_dir(const std::string& dir);  // sorted names, no . or ..
bool running_in_ci();

// A readable account of the first differing pixels, for failure messages.
std::string describe_difference(const Bitmap& expected, const Bitmap& actual);

std::string shell_quote(const std::string& s);
