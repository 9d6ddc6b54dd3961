// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The help pager on a real terminal: keys are read one at a time without
// echo, an arrow key or a UTF-8 character is one key that ends the help and
// leaves none of its bytes behind, a stop and continue at the prompt keeps
// that so, and the terminal's settings come back afterwards.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <ostream>
#include <vector>

#include "support/process.h"
#include "support/program_under_test.h"
#include "support/support.h"

namespace {

struct TerminalSession {
    int master = -1;
    pid_t pid = -1;
    std::string screen;

    // Starts /bin/sh -c `command` on a new pseudo-terminal.
    explicit TerminalSession(const std::string& command) {
        pid = forkpty(&master, nullptr, nullptr, nullptr);
        if (pid == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~TerminalSession() {
        if (master >= 0) close(master);
        if (pid > 0) waitpid(pid, nullptr, WNOHANG);
    }

    // Reads until `text` has appeared `times` times or the time is up.
    bool wait_for(const std::string& text, int timeout_ms = 10000, int times = 1) {
        while (occurrences(text) < times) {
            pollfd p = {master, POLLIN, 0};
            if (poll(&p, 1, timeout_ms) <= 0) return false;
            char buf[4096];
            ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) return false;
            screen.append(buf, static_cast<size_t>(n));
        }
        return true;
    }

    int occurrences(const std::string& text) const {
        int n = 0;
        for (size_t at = 0; (at = screen.find(text, at)) != std::string::npos; at += text.size()) ++n;
        return n;
    }

    // Types once the program has had time to turn echo off after its prompt:
    // a key typed before that is echoed by the terminal itself.
    void type(const std::string& keys) {
        usleep(100 * 1000);
        (void)!write(master, keys.data(), keys.size());
    }

    // The pty master reports the settings its terminal side has.
    bool local_modes(tcflag_t& modes) const {
        termios tio;
        if (tcgetattr(master, &tio) != 0) return false;
        modes = tio.c_lflag;
        return true;
    }
    // Keys one at a time without echo, as the pager sets the terminal.
    bool in_key_mode() const {
        tcflag_t modes;
        return local_modes(modes) && (modes & (ICANON | ECHO)) == 0;
    }
    // Line editing with echo, as a shell expects the terminal.
    bool in_line_mode() const {
        tcflag_t modes;
        return local_modes(modes) && (modes & (ICANON | ECHO)) == (ICANON | ECHO);
    }
    bool wait_for_key_mode(int timeout_ms = 10000) {
        for (int waited = 0; !in_key_mode(); waited += 10) {
            if (waited >= timeout_ms) return false;
            usleep(10 * 1000);
        }
        return true;
    }

    // Types once the pager has the terminal in key mode, so no fixed delay has
    // to outlast a busy machine.
    bool press(const std::string& keys) {
        if (!wait_for_key_mode()) return false;
        return write(master, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
    }

    // The status as waitpid gives it.
    int wait_status() {
        int st = 0;
        waitpid(pid, &st, 0);
        pid = -1;
        return st;
    }
    int exit_status() {
        int st = wait_status();
        return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
};

const char* const prompt = "More Help? [Y]/N: ";

int count_of(const std::string& haystack, const std::string& needle) {
    int n = 0;
    for (size_t at = 0; (at = haystack.find(needle, at)) != std::string::npos; at += needle.size()) ++n;
    return n;
}

TEST(TerminalPager, ArrowKeyEndsTheHelpAndTheTerminalIsRestored) {
    SKIP_WHERE_NOT_APPLICABLE();
    TerminalSession t(program_for_shell() +
                      "; echo status=$?; read -r rest; echo \"rest=[$rest]\"; stty -a");
    ASSERT_TRUE(t.wait_for(prompt));
    t.type("\x1b[A");
    ASSERT_TRUE(t.wait_for("status=0"));
    // Nothing of the arrow key may reach the shell's next read.
    t.type("after\n");
    ASSERT_TRUE(t.wait_for("rest=[after]"));
    ASSERT_TRUE(t.wait_for("speed"));
    ASSERT_TRUE(t.wait_for("\n", 2000));
    EXPECT_EQ(count_of(t.screen, prompt), 1);
    EXPECT_EQ(t.screen.find("-icanon"), std::string::npos) << t.screen;
    EXPECT_EQ(t.screen.find("-echo "), std::string::npos) << t.screen;
    EXPECT_EQ(t.exit_status(), 0);
}

TEST(TerminalPager, KeysAreNotEchoedAndEnterShowsTheNextPage) {
    SKIP_WHERE_NOT_APPLICABLE();
    TerminalSession t(program_for_shell() + "; echo status=$?");
    ASSERT_TRUE(t.wait_for(prompt));
    t.type("\r");
    ASSERT_TRUE(t.wait_for("Command Line Options:"));
    ASSERT_TRUE(t.wait_for(prompt, 10000, 2));
    std::size_t second = t.screen.rfind(prompt);
    t.type("y");
    ASSERT_TRUE(t.wait_for(prompt, 10000, 3));
    t.type("q");
    ASSERT_TRUE(t.wait_for("status=0"));
    EXPECT_EQ(count_of(t.screen, prompt), 3);
    // The typed letters never show: only the prompt's own erasing follows it.
    EXPECT_EQ(t.screen.substr(second + std::string(prompt).size(), 1), "\r");
    EXPECT_EQ(t.screen.find(std::string(prompt) + "q"), std::string::npos);
    EXPECT_EQ(t.screen.find(std::string(prompt) + "y"), std::string::npos);
    EXPECT_EQ(t.exit_status(), 0);
}

TEST(TerminalPager, InterruptAtThePromptRestoresTheTerminal) {
    SKIP_WHERE_NOT_APPLICABLE();
    TerminalSession t("trap \"echo trapped\" INT; " + program_for_shell() + "; echo status=$?; stty -a");
    ASSERT_TRUE(t.wait_for(prompt));
    t.type("\x03");  // Ctrl-C
    ASSERT_TRUE(t.wait_for("status=130"));
    ASSERT_TRUE(t.wait_for("speed"));
    ASSERT_TRUE(t.wait_for("\n", 2000));
    EXPECT_EQ(t.screen.find("-icanon"), std::string::npos) << t.screen;
    EXPECT_EQ(t.exit_status(), 0);
}

// Ctrl-Z at the prompt and a later fg, twice: each stop gives the terminal
// back to the shell, and the key after them is still one key, unechoed. The
// shell has job control, so the pager runs in a process group of its own as
// under an interactive shell; the system would not stop it in an orphaned one.
TEST(TerminalPager, KeyAfterStopAndContinueIsOneUnechoedKey) {
    SKIP_WHERE_NOT_APPLICABLE();
    const std::string stop_and_continue = "echo stopped=$?; read -r go; fg >/dev/null; ";
    TerminalSession t("set -m; " + program_for_shell() + "; " + stop_and_continue +
                      stop_and_continue + "echo status=$?; read -r done");
    const std::string resumed = "resume\r\n";
    ASSERT_TRUE(t.wait_for(prompt));
    for (int stops = 1; stops <= 2; ++stops) {
        SCOPED_TRACE("stop " + std::to_string(stops));
        ASSERT_TRUE(t.press("\x1a")) << "the pager never had the terminal in key mode";
        ASSERT_TRUE(t.wait_for("stopped=148", 10000, stops));
        EXPECT_TRUE(t.in_line_mode()) << "stopped with the terminal still in key mode";
        t.type("resume\n");
        ASSERT_TRUE(t.wait_for(resumed, 10000, stops));
    }
    ASSERT_TRUE(t.press("y")) << "continued with the terminal line-buffered and echoing";
    ASSERT_TRUE(t.wait_for(prompt, 10000, 2));
    ASSERT_TRUE(t.press("q"));
    ASSERT_TRUE(t.wait_for("status=0"));
    EXPECT_TRUE(t.in_line_mode()) << "terminal left in key mode";
    t.type("\n");
    EXPECT_EQ(t.exit_status(), 0);
    // Only the prompt's own erasing follows the last continue, and "y" is one
    // key: its page, then "q" ends the help.
    EXPECT_EQ(t.screen.substr(t.screen.rfind(resumed) + resumed.size(), 1), "\r") << t.screen;
    EXPECT_EQ(count_of(t.screen, prompt), 2) << t.screen;
}

// A signal at the prompt whose default action ends the process ends the
// program as that signal, and the terminal has its line editing and echo
// back. The shell execs the program, so the session's process is the program
// itself, and writes no core file.
struct EndingSignal {
    const char* name;
    int number;
};

void PrintTo(const EndingSignal& s, std::ostream* os) { *os << "SIG" << s.name << " (" << s.number << ")"; }

std::vector<EndingSignal> ending_signals() {
    return {{"USR1", SIGUSR1},     {"USR2", SIGUSR2},   {"ALRM", SIGALRM}, {"XCPU", SIGXCPU},
            {"VTALRM", SIGVTALRM}, {"PROF", SIGPROF},   {"TERM", SIGTERM}, {"HUP", SIGHUP},
            {"INT", SIGINT},       {"QUIT", SIGQUIT},   {"ABRT", SIGABRT}, {"SEGV", SIGSEGV},
            {"RTMIN", SIGRTMIN},   {"RTMAX", SIGRTMAX}};
}

std::string described(int wait_status) {
    if (WIFSIGNALED(wait_status)) return "ended by signal " + std::to_string(WTERMSIG(wait_status));
    if (WIFEXITED(wait_status)) return "exited with status " + std::to_string(WEXITSTATUS(wait_status));
    return "wait status " + std::to_string(wait_status);
}

class TerminalPagerSignal : public testing::TestWithParam<EndingSignal> {};

TEST_P(TerminalPagerSignal, EndsTheProgramAsThatSignalAndRestoresTheTerminal) {
    SKIP_WHERE_NOT_APPLICABLE();
    const EndingSignal& sig = GetParam();
    // A sanitizer build would take SIGSEGV for a fault of its own.
    TerminalSession t("ulimit -c 0; ASAN_OPTIONS=\"$ASAN_OPTIONS:handle_segv=0\" exec " + program_for_shell());
    ASSERT_TRUE(t.wait_for(prompt));
    ASSERT_TRUE(t.wait_for_key_mode()) << "the pager never had the terminal in key mode";
    ASSERT_EQ(kill(t.pid, sig.number), 0);
    EXPECT_EQ(described(t.wait_status()), "ended by signal " + std::to_string(sig.number));
    EXPECT_TRUE(t.in_line_mode()) << "terminal left in key mode";
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, TerminalPagerSignal, testing::ValuesIn(ending_signals()),
                         [](const auto& info) { return std::string(info.param.name); });

// A signal the parent set to be ignored (nohup's SIGHUP, SIGINT and SIGQUIT
// of a background job) stays ignored at the prompt: the key after it still
// ends the help as usual. The signal is made pending before the key is
// written, so it reaches the program first.
TEST(TerminalPager, SignalIgnoredByTheParentStaysIgnoredAtThePrompt) {
    SKIP_WHERE_NOT_APPLICABLE();
    for (const EndingSignal& sig : {EndingSignal{"HUP", SIGHUP}, EndingSignal{"INT", SIGINT},
                                    EndingSignal{"QUIT", SIGQUIT}, EndingSignal{"USR1", SIGUSR1}}) {
        SCOPED_TRACE(sig.name);
        TerminalSession t(std::string("ulimit -c 0; trap '' ") + sig.name + "; exec " + program_for_shell());
        ASSERT_TRUE(t.wait_for(prompt));
        ASSERT_TRUE(t.wait_for_key_mode()) << "the pager never had the terminal in key mode";
        ASSERT_EQ(kill(t.pid, sig.number), 0);
        ASSERT_TRUE(t.press("q"));
            EXPECT_EQ(described(t.wait_status()), "exited with status 0");
        EXPECT_TRUE(t.in_line_mode()) << "terminal left in key mode";
    }
}

struct MultiByteKey {
    const char* name;
    const char* bytes;
};

const MultiByteKey utf8_keys[] = {
    {"e acute, two bytes", "\xc3\xa9"},
    {"euro sign, three bytes", "\xe2\x82\xac"},
    {"emoji, four bytes", "\xf0\x9f\x98\x80"},
};

TEST(TerminalPager, Utf8KeyEndsTheHelpAndLeavesNoByteBehind) {
    SKIP_WHERE_NOT_APPLICABLE();
    std::vector<MultiByteKey> keys(std::begin(utf8_keys), std::end(utf8_keys));
    keys.push_back({"a lead byte alone, which must not hang the prompt", "\xc3"});
    for (const MultiByteKey& key : keys) {
        SCOPED_TRACE(key.name);
        TerminalSession t(program_for_shell() +
                          "; echo status=$?; read -r rest; echo \"rest=[$rest]\"");
        ASSERT_TRUE(t.wait_for(prompt));
        ASSERT_TRUE(t.press(key.bytes));
        ASSERT_TRUE(t.wait_for("status=0"));
        t.type("after\n");
        EXPECT_TRUE(t.wait_for("rest=[after]")) << t.screen;
        EXPECT_EQ(count_of(t.screen, prompt), 1);
        EXPECT_EQ(t.exit_status(), 0);
    }
}

// From a pipe the pager reads the bytes a lead byte announces, so the next
// reader of the same input starts after the character.
TEST(TerminalPager, Utf8KeyFromAPipeIsOneKey) {
    struct PipedInput {
        std::string name, input, rest;
    };
    std::vector<PipedInput> inputs;
    for (const MultiByteKey& key : utf8_keys)
        inputs.push_back({key.name, std::string(key.bytes) + "after\n", "after"});
    inputs.push_back({"cut short by the end of input", "\xe2\x82", ""});
    for (const PipedInput& in : inputs) {
        SCOPED_TRACE(in.name);
        RunResult r = run_process(
            {"/bin/sh", "-c", program_for_shell() + "; echo status=$?; read -r rest; echo \"rest=[$rest]\""},
            ".", in.input);
        r.out = unix_line_ends(r.out);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(count_of(r.out, prompt), 1);
        EXPECT_NE(r.out.find("status=0\nrest=[" + in.rest + "]\n"), std::string::npos) << r.out;
    }
}

}  // namespace
