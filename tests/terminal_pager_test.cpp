// The help pager on a real terminal: keys are read one at a time without
// echo, an arrow key is one extended key that ends the help and leaves none of
// its bytes behind, and the terminal's settings come back afterwards.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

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

    int exit_status() {
        int st = 0;
        waitpid(pid, &st, 0);
        pid = -1;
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
    TerminalSession t(shell_quote(pixshift_binary()) +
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
    TerminalSession t(shell_quote(pixshift_binary()) + "; echo status=$?");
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
    TerminalSession t("trap \"echo trapped\" INT; " + shell_quote(pixshift_binary()) + "; echo status=$?; stty -a");
    ASSERT_TRUE(t.wait_for(prompt));
    t.type("\x03");  // Ctrl-C
    ASSERT_TRUE(t.wait_for("status=130"));
    ASSERT_TRUE(t.wait_for("speed"));
    ASSERT_TRUE(t.wait_for("\n", 2000));
    EXPECT_EQ(t.screen.find("-icanon"), std::string::npos) << t.screen;
    EXPECT_EQ(t.exit_status(), 0);
}

}  // namespace
