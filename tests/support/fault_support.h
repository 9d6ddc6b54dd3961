// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Helpers of the fault tests: the sample pictures, a record of a directory's
// files to prove that a run changed none of them, and running the program
// with a bound on its time, optionally without root's privileges.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/process.h"
#include "support/support.h"

std::string shown_name(std::string name);  // upper-cased as the messages show it
Bytes sample(const std::string& name);     // a file of samples/

// Every regular file of a directory with its bytes and mode.
struct Snapshot {
    std::map<std::string, std::pair<Bytes, mode_t>> files;
};
Snapshot snapshot(const std::string& dir);
// Fails the test for every file of `before` that is gone or changed.
void expect_unchanged(const std::string& dir, const Snapshot& before);

// Runs `binary` under timeout(1), so that a hang fails the test (status
// 124) instead of stopping the suite. `as_nobody` drops root's privileges,
// under which no permission would ever be refused.
RunResult run_guarded(const std::string& cwd, const std::vector<std::string>& args, bool as_nobody = false,
                      const std::string& binary = "");

// A copy of the binary in `dir` that an unprivileged user can run whatever
// the permissions of the build tree.
std::string reachable_binary(const std::string& dir);
