// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// One run of the PCX line code, put byte by byte: the plain coder that the
// table-driven line coder of pcx.cpp is held to. The writer itself does not
// call it; the tests do.
#pragma once

#include <cstdint>
#include <cstdio>

namespace pcx {

// Puts one run of n copies of `value` (n from 1 to 63): the byte alone when n
// is 1 and the byte is below 0xC0, else 0xC0 | n and the byte. Returns the
// bytes put (1 or 2), or 0 when a put failed or n is 0.
[[nodiscard]] int write_pcx_run(std::uint8_t value, unsigned n, std::FILE* out);

}  // namespace pcx
