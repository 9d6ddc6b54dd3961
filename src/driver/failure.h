// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The failure record: what went wrong with one file, decided where it went
// wrong, and printed by the run in one place as "Error #N: <message><name>".
#pragma once

#include <cstdint>

#include "pixshift/pixshift.h"

// What becomes of the run after the failure.
enum class Consequence : std::uint8_t {
    None,           // no failure
    SkipSilently,   // a foreign file, passed by without a word
    Skip,           // reported; the run goes on with the next match
    Fatal,          // reported; the run ends with status 1
};

// Which name follows the message.
enum class ShownName : std::uint8_t { None, Input, Output };

struct Failure {
    Consequence consequence = Consequence::None;
    Status number = 0;         // errno or one of the program's numbers
    const char* message = "";  // the words before the name
    ShownName name = ShownName::None;

    explicit operator bool() const { return consequence != Consequence::None; }
};

// The messages, each the words of one report.
inline constexpr const char* CANT_USE = "Can't use: ";
inline constexpr const char* CANT_SEARCH = "Can't search: ";
inline constexpr const char* CANT_READ_HEADER = "Can't read header of: ";
inline constexpr const char* CANT_READ = "Can't read: ";
inline constexpr const char* CANT_SEEK = "Can't seek to image: ";
inline constexpr const char* NO_MEMORY = "Not enough memory available!";
inline constexpr const char* CANT_WRITE_HEADER = "Can't write header: ";
inline constexpr const char* CANT_READ_IMAGE_DATA = "Can't read image data: ";
inline constexpr const char* CANT_WRITE_IMAGE_DATA = "Can't write image data: ";
inline constexpr const char* CANT_WRITE_TRAILER = "Can't write trailer: ";
inline constexpr const char* REPLACES_INPUT = "Output would replace input: ";
inline constexpr const char* REPLACES_PICTURE = "Output would replace a picture: ";
inline constexpr const char* REPLACES_OUTPUT = "Output would replace an earlier output: ";
inline constexpr const char* UNUSABLE_NAME = "Name can't be used: ";

[[nodiscard]] constexpr Failure fatal(Status number, const char* message, ShownName name) {
    return {Consequence::Fatal, number, message, name};
}

[[nodiscard]] constexpr Failure skipped(Status number, const char* message, ShownName name) {
    return {Consequence::Skip, number, message, name};
}

inline constexpr Failure SKIPPED_SILENTLY = {Consequence::SkipSilently, 0, "", ShownName::None};

// The failure an outcome of the library is on the command line: the one
// place where outcomes get their consequence and their message.
[[nodiscard]] Failure failure_of(const Outcome& outcome);
