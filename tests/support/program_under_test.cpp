#include "support/program_under_test.h"

#include <cstdlib>
#include <sstream>

#include "driver/directory_search.h"
#include "support/support.h"

namespace {

const char* const WINDOWS_COMMAND_SUFFIX = ".exe";

struct NotApplicable {
    const char* tests;   // "Suite.Name", "*" for any run of characters
    const char* reason;
};

// The cases that cannot apply to the Windows build, run under Wine, and why.
const NotApplicable windows_build_cases[] = {
    {"", ""},
};

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::vector<std::string> program_command() {
    const char* command = std::getenv("PIXSHIFT_COMMAND");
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
    return true;
#else
    return ends_with(program_command().back(), WINDOWS_COMMAND_SUFFIX);
#endif
}

std::string unix_line_ends(std::string text) {
    std::string::size_type kept = 0;
    for (std::string::size_type i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) text[kept++] = text[i];
    text.resize(kept);
    return text;
}

const char* reason_not_applicable() {
    if (!testing_windows_build()) return nullptr;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    if (!test) return nullptr;
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (const NotApplicable& entry : windows_build_cases)
        if (*entry.tests && name_matches(entry.tests, name)) return entry.reason;
    return nullptr;
}
