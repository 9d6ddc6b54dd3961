// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The parts of the POSIX side that differ under Emscripten, whose system is
// Node's or its own emulation.
#include "platform/posix_side.h"
#include "platform/process.h"
#include "platform/system_side.h"

// Standard input is always read as from a pipe: Node hands the program
// bytes, with no terminal to set and no poll to wait on.
int read_key_without_echo() { return as_pager_key(read_piped_key(read_input_byte)); }
