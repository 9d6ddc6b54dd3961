// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Running programs from the tests: the program under test, shell commands
// and outside decoders, and the rule for missing tools. POSIX only: these
// fork and wait.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixtures.h"

struct RunResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Runs argv[0] with the arguments in `cwd`, standard input fed from `input`
// (closed at its end), and captures both output streams.
RunResult run_process(const std::vector<std::string>& argv, const std::string& cwd,
                      const std::string& input = "");
// Runs the program under test (see program_under_test.h) after the words of
// `prefix` (a command that starts it, such as timeout), with the bytes of its
// output streams as it wrote them. A Windows build that Wine failed to start
// is started again.
RunResult run_program_bytes(const std::vector<std::string>& prefix, const std::string& cwd,
                            const std::vector<std::string>& args, const std::string& input = "");
// The same with its line ends made Unix ones.
RunResult run_program(const std::vector<std::string>& prefix, const std::string& cwd,
                      const std::vector<std::string>& args, const std::string& input = "");
// The same without a prefix.
RunResult run_pixshift(const std::string& cwd, const std::vector<std::string>& args,
                       const std::string& input = "");
// Runs a command line with /bin/sh -c in `cwd`.
RunResult run_shell(const std::string& command, const std::string& cwd = ".");

bool have_tool(const std::string& name);
bool running_in_ci();

// Skips the test with a visible message when the tool is missing, and fails it
// instead under CI=true, where every decoder must be installed.
#define REQUIRE_TOOL(name)                                                    \
    do {                                                                      \
        if (!have_tool(name)) {                                               \
            if (running_in_ci()) {                                            \
                FAIL() << "required tool missing under CI: " << (name);       \
            } else {                                                          \
                GTEST_SKIP() << "tool not installed, test skipped: " << (name); \
            }                                                                 \
        }                                                                     \
    } while (0)

// Decodes `path` with a shell command that prints a PNM on standard output;
// "{}" in the command stands for the quoted path. False when the command
// fails or prints no readable PNM.
bool decode_with(const std::string& command, const std::string& path, Bitmap& out,
                 std::string* diagnostics = nullptr);

