// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The writer context: everything a picture needs from write_header to
// write_trailer, whichever row of output_formats writes it. The caller owns
// one for each picture it writes at a time and passes it to every call of
// the row's three operations; two contexts share nothing, so pictures may be
// written interleaved, or on several threads at once. Each writer keeps its
// part; the writers without state between their calls have none.
#pragma once

#include "writers/gif.h"
#include "writers/png.h"
#include "writers/wpg.h"

struct WriterContext {
    gif::State gif;
    png::State png;
    wpg::State wpg;
};
