// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Fuzz target: unpack_row over arbitrary bytes and row lengths.
// Built with libFuzzer under clang, or with replay_main.cpp as a program
// that runs stored inputs.
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    abort_on_violation("unpack_row", fuzz_unpack_row(data, size));
    return 0;
}
