// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The program the end-to-end tests run: the pixshift of this build, or the
// command in PIXSHIFT_COMMAND, so that the same tables run against another
// build of it (PIXSHIFT_COMMAND="wine build-win/pixshift.exe", or
// "node build-web/pixshift.js").
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The words that start the program: PIXSHIFT_COMMAND split at spaces, or
// the build's own pixshift.
std::vector<std::string> program_command();
// The same for /bin/sh, each word quoted.
std::string program_for_shell();
// The desktop's thumbnailer under test: PIXSHIFT_THUMBNAILER, or the
// build's own.
std::string thumbnailer();
// True when the program under test is a Windows build (an .exe).
bool testing_windows_build();
// True when it is the WebAssembly build for Node (a .js).
bool testing_node_build();
// Text with every CR LF made LF: a Windows build writes its console
// messages in text mode.
std::string unix_line_ends(std::string text);

// Why the current test cannot apply to the program under test, or nullptr
// when it applies. The cases are listed with the builds they do not apply
// to and their reasons in tests/not_applicable.txt, which
// tests/compare_builds.sh reads too.
const char* reason_not_applicable();

// Skips the current test, with its reason, where it cannot apply.
#define SKIP_WHERE_NOT_APPLICABLE()                                      \
    do {                                                                 \
        if (const char* why_not = reason_not_applicable())               \
            GTEST_SKIP() << "does not apply to this build: " << why_not; \
    } while (0)
