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
    {"TerminalPager.ArrowKey*", "a pseudo-terminal: a Windows program reads keys from a console"},
    {"TerminalPager.KeysAreNotEchoed*", "a pseudo-terminal: a Windows program reads keys from a console"},
    {"TerminalPager.InterruptAtThePrompt*", "a pseudo-terminal: a Windows program reads keys from a console"},
    {"TerminalPager.KeyAfterStopAndContinue*", "job control: Windows has no stop and continue"},
    {"TerminalPager.Utf8KeyEndsTheHelp*", "a pseudo-terminal: a Windows program reads keys from a console"},
    {"TerminalPager.SignalIgnoredByTheParent*", "a pseudo-terminal and POSIX signals: Windows has neither"},
    {"EndingSignals/TerminalPagerSignal.*", "a pseudo-terminal and POSIX signals: Windows has neither"},
    {"FifoOutput.*", "FIFOs: Windows has none in its file system"},
    {"NonRegularEntries.*", "FIFOs and Unix links among the entries: Windows has no FIFOs"},
    {"FileSizeLimit.*", "a file-size limit: SIGXFSZ is POSIX, and it ends Wine itself"},
    {"ClosedStandardStreams.*", "standard descriptors closed before the start: Wine itself needs them"},
    {"LinkedOutputs.*", "Unix symbolic and hard links: Wine shows a link as the file it leads to"},
    {"Permissions.*", "user changes: the Wine prefix belongs to one user"},
    {"UnlistableDirectories.*", "user changes: the Wine prefix belongs to one user"},
    {"UnusualNames.*", "a name holding a byte that is not UTF-8: no Windows name can"},
    {"Runs/Naming.OutputNamesAndMessages/new_files_not_matched",
     "a case-sensitive file system: A.art and A.ART are one file on Windows"},
    {"Runs/Naming.OutputNamesAndMessages/hidden_files_by_dot_pattern",
     "a dot file: Wine marks it hidden, and hidden entries are left out on Windows"},
    {"ArchiveRecipeTest.*", "the recipes run the pixshift on PATH, the Linux build"},
    {"InstallTest.*", "installs the Linux build"},
    {"Samples.ShippedFilesAreWhatTheGeneratorMakes", "runs the Linux build's sample generator"},
    {"Samples.GeneratorHasAGlyphForEveryLetterItDraws", "runs the Linux build's sample generator"},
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
    constexpr bool built_for_windows = true;
#else
    constexpr bool built_for_windows = false;
#endif
    return built_for_windows || ends_with(program_command().back(), WINDOWS_COMMAND_SUFFIX);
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
