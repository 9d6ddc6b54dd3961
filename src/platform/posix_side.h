// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// What the POSIX files of the platform layer share, and what the host's
// own system (native_posix.cpp) and Emscripten (emscripten.cpp) each give
// them.
#pragma once

#include <csignal>
#include <string>
#include <vector>

#include "platform/platform.h"

// Every catchable signal whose default action ends the process; the
// real-time ones, numbered only at run time, come on top.
inline constexpr int ending_signals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

template <typename Visit>
void for_each_ending_signal(Visit visit) {
    for (int sig : ending_signals) visit(sig);
#ifdef SIGRTMIN
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) visit(sig);
#endif
}

// True when the signal `sig` takes its default action: no handler is in
// place and it is not ignored.
bool at_default(int sig);

// One byte of standard input, the read tried again when a signal broke it
// off; -1 at the end of input or on a failure.
int read_input_byte();

// Makes a FIFO's descriptor read and write in order, without positions,
// where the system does not already (Emscripten's).
void read_and_write_in_order(int fd);

// The entries of `directory` as readdir lists them (list_directory), a
// regular file's type given as `listed_regular`: where a listing's DT_REG
// cannot be taken at its word, Unsure.
int list_by_readdir(const std::string& directory, EntryType listed_regular, std::vector<DirectoryEntry>& entries);
