// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The help screen as the program must print it, typed out for the tests.
#pragma once

#include <string>
#include <vector>

// The page-break prompt followed by the erasing of the key's line.
extern const std::string prompt_and_erase;
// The five pages of the help screen, as printed.
extern const std::vector<std::string> help_pages;
