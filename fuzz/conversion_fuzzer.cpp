// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Fuzz target: whole conversions through a reader and a writer, in memory.
// Built with libFuzzer under clang, or with replay_main.cpp as a program
// that runs stored inputs.
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    abort_on_violation("conversion", fuzz_conversion(data, size));
    return 0;
}
