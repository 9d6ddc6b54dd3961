// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The installers' apt-get waits, for a bounded time, for a lock that
// another apt holds, instead of stopping at once. apt-get and sudo are
// stand-ins here: the stand-in logs its arguments and reports a held lock
// as often as the test asks.
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/support.h"

namespace {

struct AptStandIn {
    TempDir dir;

    // `held`: how many calls in a row find the lock held; `broken`: the
    // calls after those fail for another reason.
    AptStandIn(int held, bool broken) {
        run_shell("mkdir bin", dir.path);
        write_file(dir / "held", std::to_string(held) + "\n");
        if (broken) write_file(dir / "broken", "");
        const std::string state = shell_quote(dir.path);
        write_file(dir / "bin/apt-get",
                   "#!/bin/sh\n"
                   "printf '%s\\n' \"$*\" >>" + state + "/calls\n"
                   "held=$(cat " + state + "/held)\n"
                   "if [ \"$held\" -gt 0 ]; then\n"
                   "  echo $((held - 1)) >" + state + "/held\n"
                   "  echo 'E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)' >&2\n"
                   "  exit 100\n"
                   "fi\n"
                   "if [ -e " + state + "/broken ]; then\n"
                   "  echo 'E: Unable to locate package no-such-package' >&2\n"
                   "  exit 100\n"
                   "fi\n");
        write_file(dir / "bin/sudo", "#!/bin/sh\nexec \"$@\"\n");
        run_shell("chmod +x bin/apt-get bin/sudo", dir.path);
    }

    // Runs a bash command line with the stand-ins first on the PATH.
    RunResult run(const std::string& command) const {
        return run_shell("PATH=" + shell_quote(dir / "bin") + ":\"$PATH\" bash -c " + shell_quote(command), dir.path);
    }

    std::vector<std::string> calls() const {
        std::vector<std::string> lines;
        std::istringstream in(read_text(dir / "calls"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

const std::string lock_file = source_dir() + "/scripts/lib.sh";

// The lock timeout the scripts share.
std::string shared_timeout() {
    RunResult r = run_shell("bash -c " + shell_quote(". " + shell_quote(lock_file) + "; echo \"$apt_lock_timeout\""));
    return r.out.empty() ? "" : r.out.substr(0, r.out.size() - 1);
}

TEST(AptLock, AptGetWaitsForAHeldLockForABoundedTime) {
    ASSERT_TRUE(file_exists(lock_file));
    struct Case {
        const char* name;
        int held;
        bool broken;
        int status;
        int calls;  // 0: as many as the time allows, at least two
    };
    const Case cases[] = {
        {"the lock is free", 0, false, 0, 1},
        {"the lock is held for two tries", 2, false, 0, 3},
        {"another failure is not tried again", 0, true, 100, 1},
        {"a lock held beyond the timeout", 1000000, false, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AptStandIn apt(c.held, c.broken);
        RunResult r = apt.run("set -euo pipefail; . " + shell_quote(lock_file) +
                              "; apt_lock_timeout=2; apt_lock_retry_interval=0.1; apt_get update -qq");
        EXPECT_EQ(r.status, c.status) << r.err;
        const std::vector<std::string> calls = apt.calls();
        if (c.calls) {
            EXPECT_EQ(calls.size(), static_cast<std::size_t>(c.calls)) << r.err;
        } else {
            EXPECT_GE(calls.size(), 2u) << r.err;
        }
        for (const std::string& call : calls) EXPECT_EQ(call, "-o DPkg::Lock::Timeout=2 update -qq");
        // apt-get's last report stays, whatever came before it.
        if (c.status != 0) {
            EXPECT_NE(r.err.find("E: "), std::string::npos) << r.err;
        }
    }
}

// Every apt-get call of install-deps waits for the lock as long as the
// shared timeout says.
TEST(AptLock, InstallDepsWaitsForTheLockInEveryCall) {
    const std::string timeout = shared_timeout();
    ASSERT_NE(timeout, "") << "no apt_lock_timeout in " << lock_file;
    AptStandIn apt(0, false);
    RunResult r = apt.run(shell_quote(source_dir() + "/scripts/install-deps"));
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> calls = apt.calls();
    EXPECT_EQ(calls.size(), 2u) << "the update and the install";
    const std::string waiting = "-o DPkg::Lock::Timeout=" + timeout + " ";
    for (const std::string& call : calls) EXPECT_EQ(call.substr(0, waiting.size()), waiting) << call;
}

}  // namespace
