// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The conversion run: every file that matches the input name is recognised,
// named, converted through the chosen writer one scan line at a time, and
// reported; the run ends with the count of completed conversions.
#pragma once

#include <string>

#include "driver/command_line.h"
#include "pixshift/pixshift.h"

// Runs the conversions the settings ask for and returns the exit status.
[[nodiscard]] int run_conversions(const Settings& settings);

struct DerivedOutput {
    std::string output_name;  // as the file system gets it ("\" not yet mapped)
    int format = DEFAULT_FORMAT;
    bool named_after_match = false;  // its last component comes from the match's name, not typed
};

// The output name and format for one match. Until the first conversion
// (conversion_count 0) both come afresh from the typed output name and the
// forced format; afterwards the format stays and the name takes the previous
// output's directory, the match's name and the format's extension.
[[nodiscard]] DerivedOutput derive_output(const Settings& settings, const std::string& input_name,
                                          const std::string& match, const DerivedOutput& previous,
                                          long conversion_count);
