// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

#include "support/fault_support.h"

#include <sys/stat.h>
#include <unistd.h>

// Runs the program under a time limit and checks that a directory's files came through untouched.
// A snapshot taken before the run holds the bytes and mode of each regular file, and the later
// check walks those recorded names, so files the run adds are not reported. Both sides read
// through the same helper, which lifts a missing read permission for a moment.
std::string shown_name(std::string name) {
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
}

Bytes sample(const std::string& name) { return read_file(source_dir() + "/samples/" + name); }

// Root reads any file; the read bit is set for the moment of reading so
// that the record works for any user.
static Bytes read_whatever_mode(const std::string& path, mode_t mode) {
    chmod(path.c_str(), mode | S_IRUSR);
    Bytes b = read_file(path);
    // Restored at once, so that the program under test and the later mode comparison meet the
    // original mode.
    chmod(path.c_str(), mode);
    return b;
}

Snapshot snapshot(const std::string& dir) {
    Snapshot s;
    for (const std::string& name : list_dir(dir)) {
        struct stat st;
        std::string path = dir + "/" + name;
        // lstat does not follow links, so links, directories and FIFOs are left out; opening a
        // FIFO to read could block.
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            s.files[name] = {read_whatever_mode(path, st.st_mode), st.st_mode};
    }
    return s;
}

void expect_unchanged(const std::string& dir, const Snapshot& before) {
    for (const auto& [name, content] : before.files) {
        std::string path = dir + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) {
            ADD_FAILURE() << name << " is gone";
            continue;
        }
        EXPECT_EQ(st.st_mode, content.second) << name << " changed its mode";
        EXPECT_TRUE(read_whatever_mode(path, st.st_mode) == content.first) << name << " changed";
    }
}

RunResult run_guarded(const std::string& cwd, const std::vector<std::string>& args, bool as_nobody,
                      const std::string& binary) {
    // `timeout` ends a hung run after 120 seconds and exits with 124.
    std::vector<std::string> argv = {"timeout", "120"};
    // Only root can switch to another user; for others the run keeps the caller's identity.
    if (as_nobody && geteuid() == 0)
        for (const char* a : {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}) argv.push_back(a);
    if (binary.empty()) return run_program(argv, cwd, args);
    argv.push_back(binary);
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv, cwd);
}

std::string reachable_binary(const std::string& dir) {
    std::string path = dir + "/pixshift-copy";
    EXPECT_TRUE(write_file(path, read_file(pixshift_binary())));
    // The execute bits let a run under the other user id start the copy.
    chmod(path.c_str(), 0755);
    return path;
}
