// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// File-name helpers for DOS-style names such as C:\DIR\PIC.ART, where "\",
// "/" and ":" all separate components.
#pragma once

#include <string>
#include <string_view>

#include "shared/ascii_case.h"

// The characters that separate a name's components, and those that make it
// a pattern of the directory search.
inline constexpr std::string_view SEPARATOR_CHARACTERS = "\\/:";
inline constexpr std::string_view WILDCARD_CHARACTERS = "*?";

bool is_separator(char c);

// The characters after the last "." of the last component, at most three.
std::string file_extension(const std::string& name);
// The last component (the whole name when there is no separator).
std::string file_node(const std::string& name);
// Everything up to and including the last separator; empty when none.
std::string file_directory(const std::string& name);
// Replaces (or appends) the extension after the last "." that follows the
// last "\" or "/"; an empty extension removes the "." and what follows.
std::string change_extension(const std::string& name, const std::string& extension);
// The directory, a "\" when it does not already end in a separator, the file.
std::string make_path(const std::string& directory, const std::string& file);

// Like change_extension for an extension the program supplies itself: it is
// written in upper case when the rest of the last component has no
// lower-case letter, otherwise in lower case.
std::string change_to_supplied_extension(const std::string& name, const std::string& extension);

// Case folding of the letters a-z and A-Z only (shared/ascii_case.h).
std::string to_upper_ascii(std::string s);
std::string to_lower_ascii(std::string s);
bool equals_ignore_case(const std::string& a, const std::string& b);
bool has_wildcard(const std::string& s);
// ART, MAC and PUB, in any case: the extensions of the pictures this program reads.
bool is_picture_extension(const std::string& extension);
