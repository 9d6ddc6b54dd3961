// Helpers shared by the tests: temporary directories, files, running the
// pixshift binary and outside decoders, the rule for missing tools, and the
// lines every run prints.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixtures.h"

std::string pixshift_binary();
std::string source_dir();

// The banner's first line, with its line break: all that --version prints,
// and the first line of every run, which follows it with an empty line.
extern const std::string banner_line;
// The last line of a run that got as far as its file names.
std::string conversions_completed(int count);  // "N conversion(s) completed.\n"

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

bool write_file(const std::string& path, const Bytes& data);
bool write_file(const std::string& path, const std::string& data);
Bytes read_file(const std::string& path);
std::string read_text(const std::string& path);
bool file_exists(const std::string& path);
std::vector<std::string> list_dir(const std::string& dir);  // sorted names, no . or ..

struct RunResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Runs argv[0] with the arguments in `cwd`, standard input fed from `input`
// (closed at its end), and captures both output streams.
RunResult run_process(const std::vector<std::string>& argv, const std::string& cwd,
                      const std::string& input = "");
RunResult run_pixshift(const std::string& cwd, const std::vector<std::string>& args,
                       const std::string& input = "");
// Runs a command line with /bin/sh -c in `cwd`.
RunResult run_shell(const std::string& command, const std::string& cwd = ".");

bool have_tool(const std::string& name);
bool running_in_ci();

// Skips the test with a visible message when the tool is missing, and fails it
// instead under CI=true, where every decoder must be installed.
#define REQUIRE_TOOL(name)                                                    \
    do {                                                                      \
        if (!have_tool(name)) {                                               \
            if (running_in_ci()) {                                            \
                FAIL() << "required tool missing under CI: " << (name);       \
            } else {                                                          \
                GTEST_SKIP() << "tool not installed, test skipped: " << (name); \
            }                                                                 \
        }                                                                     \
    } while (0)

// Decodes `path` with a shell command that prints a PNM on standard output;
// "{}" in the command stands for the quoted path. False when the command
// fails or prints no readable PNM.
bool decode_with(const std::string& command, const std::string& path, Bitmap& out,
                 std::string* diagnostics = nullptr);

// A readable account of the first differing pixels, for failure messages.
std::string describe_difference(const Bitmap& expected, const Bitmap& actual);

std::string shell_quote(const std::string& s);
