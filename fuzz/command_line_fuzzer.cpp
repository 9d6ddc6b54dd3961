// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Fuzz target: argument parsing and output naming.
// Built with libFuzzer under clang, or with replay_main.cpp as a program
// that runs stored inputs.
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    abort_on_violation("command_line", fuzz_command_line(data, size));
    return 0;
}
