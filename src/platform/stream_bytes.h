// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Bytes from or to a stream without taking its lock: the program has one
// thread, and these run once a byte or once a line in the readers' and
// writers' loops, where glibc's lock alone is a sixth of a run's user time.
#pragma once

#include <cstddef>
#include <cstdio>

#if defined(_WIN32)
inline int get_byte_unlocked(std::FILE* stream) { return _getc_nolock(stream); }
inline int put_byte_unlocked(int byte, std::FILE* stream) { return _putc_nolock(byte, stream); }
// msvcrt.dll, the C runtime of the Windows build, has no _fread_nolock.
inline std::size_t read_block_unlocked(void* data, std::size_t size, std::FILE* stream) {
    return std::fread(data, 1, size, stream);
}
inline std::size_t write_block_unlocked(const void* data, std::size_t size, std::FILE* stream) {
    return std::fwrite(data, 1, size, stream);
}
#else
inline int get_byte_unlocked(std::FILE* stream) { return getc_unlocked(stream); }
inline int put_byte_unlocked(int byte, std::FILE* stream) { return putc_unlocked(byte, stream); }
inline std::size_t read_block_unlocked(void* data, std::size_t size, std::FILE* stream) {
    return fread_unlocked(data, 1, size, stream);
}
inline std::size_t write_block_unlocked(const void* data, std::size_t size, std::FILE* stream) {
    return fwrite_unlocked(data, 1, size, stream);
}
#endif
