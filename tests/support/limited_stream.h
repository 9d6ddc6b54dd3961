// An unbuffered output stream that takes whole writes until one would pass a
// byte limit, and from then on refuses every write with a chosen errno (0
// included), like a full disk: drives the writers' failure paths exactly.
#pragma once

#include <cstdio>

#include "support/fixtures.h"

struct LimitedSink {
    size_t limit = 0;       // a write that would pass this many bytes in all is refused
    int fail_errno = 0;     // errno left by a refused write
    Bytes accepted;         // everything taken
    bool failed = false;    // a write has been refused
};

// The stream writes into `sink`, which must outlive it; close with fclose.
std::FILE* open_limited_stream(LimitedSink& sink);
