// The system's side of the program: opening files as buffered streams, and
// setting up the process at start-up. Every call into the system that
// differs between systems lives behind this header.
#pragma once

#include <cstdio>
#include <string>

// Size of the buffer every opened stream gets.
inline constexpr std::size_t STREAM_BUFFER_SIZE = 8192;

// Opens `path` with `mode` "rb" or "wb" as a fully buffered stream with a
// buffer of its own, and keeps it on the list of open streams. The open
// never waits: an output FIFO without a reader fails with ENXIO. errno is
// cleared first, so a failure leaves the system's own number (or 0).
[[nodiscard]] std::FILE* open_stream(const std::string& path, const char* mode);

// Closes a stream from open_stream and frees its buffer; returns fclose's result.
int close_stream(std::FILE* stream);

// Closes every stream still open, the newest first.
void close_all_streams();

// Run first in main: opens standard streams that started closed on the null
// device, so that a later file never takes their numbers and receives the
// messages, and makes a file-size limit fail a write (EFBIG) instead of
// ending the process.
void prepare_process();
