// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// One byte from or to a stream without taking its lock: the program has one
// thread, and these run once a byte in the readers' and writers' loops.
#pragma once

#include <cstdio>

#if defined(_WIN32)
inline int get_byte_unlocked(std::FILE* stream) { return _getc_nolock(stream); }
inline int put_byte_unlocked(int byte, std::FILE* stream) { return _putc_nolock(byte, stream); }
#else
inline int get_byte_unlocked(std::FILE* stream) { return getc_unlocked(stream); }
inline int put_byte_unlocked(int byte, std::FILE* stream) { return putc_unlocked(byte, stream); }
#endif
