// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

#include "support/program_under_test.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "driver/directory_search.h"
#include "support/support.h"

namespace {

// Works out which command starts the program under test and, from that command's last word, which
// kind of build it is. The words come from PIXSHIFT_COMMAND or else from pixshift_binary(), and
// the environment is read anew at each call. The kind of build then selects rows of a
// tab-separated table, whose patterns are matched against the running test's "Suite.Name" to find
// why it cannot apply. That table is read once per process and shared by the later queries.
const char* const WINDOWS_COMMAND_SUFFIX = ".exe";
const char* const NODE_COMMAND_SUFFIX = ".js";

struct NotApplicable {
    std::string tests;   // "Suite.Name", "*" for any run of characters
    std::string builds;  // "windows", "node", comma-separated
    std::string reason;
};

const char* const NOT_APPLICABLE_TABLE = "/tests/not_applicable.txt";

// The cases that cannot apply to a build, and why: the rows of the table
// that tests/compare_builds.sh reads too, a pattern, the builds and the
// reason with a tab between. A row of another shape, or no table, is a
// failure of the test that asks.
std::vector<NotApplicable> read_not_applicable_table(std::string& problem) {
    std::vector<NotApplicable> rows;
    const std::string path = source_dir() + NOT_APPLICABLE_TABLE;
    std::ifstream table(path);
    if (!table) problem = "cannot read " + path;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::string::size_type first = line.find('\t');
        // Without a first tab the npos is passed on as it is; npos + 1 would wrap to 0 and search
        // from the start of the line.
        const std::string::size_type second = first == std::string::npos ? first : line.find('\t', first + 1);
        // In "A.*", tab, "windows", tab, reason, the tabs are at 3 and 11, so the builds are the 7
        // characters from 4. An empty field is refused like a missing tab, while a third tab just
        // becomes part of the reason.
        if (first == 0 || second == std::string::npos || second == first + 1 || second + 1 == line.size()) {
            // A later bad row replaces this message, and the good rows are still returned beside
            // it.
            problem = path + ": not a pattern, builds and a reason, a tab between each: " + line;
            continue;
        }
        rows.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1), line.substr(second + 1)});
    }
    return rows;
}

// Compares whole items without trimming: "windows, node" holds " node", which does not equal
// "node".
bool names_build(const std::string& builds, const std::string& build) {
    std::istringstream list(builds);
    for (std::string one; std::getline(list, one, ',');)
        if (one == build) return true;
    return false;
}

bool ends_with(const std::string& text, const std::string& tail) {
    // The size is tested first because the unsigned subtraction would wrap for a text shorter than
    // the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string thumbnailer() {
    if (const char* p = std::getenv("PIXSHIFT_THUMBNAILER")) return p;
    return PIXSHIFT_THUMBNAILER_BINARY;
}

std::vector<std::string> program_command() {
    const char* command = std::getenv("PIXSHIFT_COMMAND");
    // A variable that is set but empty counts as unset.
    if (!command || !*command) return {pixshift_binary()};
    std::vector<std::string> words;
    std::istringstream split(command);
    for (std::string word; split >> word;) words.push_back(word);
    return words;
}

std::string program_for_shell() {
    std::string line;
    for (const std::string& word : program_command()) line += (line.empty() ? "" : " ") + shell_quote(word);
    return line;
}

bool testing_windows_build() {
#if defined(_WIN32)
    constexpr bool built_for_windows = true;
#else
    constexpr bool built_for_windows = false;
#endif
    return built_for_windows || ends_with(program_command().back(), WINDOWS_COMMAND_SUFFIX);
}

bool testing_node_build() { return ends_with(program_command().back(), NODE_COMMAND_SUFFIX); }

std::string unix_line_ends(std::string text) {
    std::string::size_type kept = 0;
    // Compacts in place: `kept` never passes `i`, so only characters already read are overwritten.
    // A CR goes only when LF follows directly, so CR CR LF becomes CR LF.
    for (std::string::size_type i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) text[kept++] = text[i];
    text.resize(kept);
    return text;
}

const char* reason_not_applicable() {
    const char* build = testing_windows_build() ? "windows" : testing_node_build() ? "node" : nullptr;
    if (!build) return nullptr;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    if (!test) return nullptr;
    // Must stand before `table`, whose initializer fills it. It keeps its text, so each later test
    // that gets this far fails as well.
    static std::string problem;
    static const std::vector<NotApplicable> table = read_not_applicable_table(problem);
    if (!problem.empty()) ADD_FAILURE() << problem;
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // The first matching row wins. The pointer returned stays valid because the table is static.
    for (const NotApplicable& entry : table)
        if (names_build(entry.builds, build) && name_matches(entry.tests, name)) return entry.reason.c_str();
    return nullptr;
}
