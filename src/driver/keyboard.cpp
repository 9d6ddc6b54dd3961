/*
 * Reads one key from standard input, choosing the way by whether that is a terminal. A terminal is
 * switched to unbuffered, silent input for the length of one key, with its old settings held in
 * file-level state that the signal handler shares. Both ways end in the same mapping of newline to
 * 13.
 */
#include "driver/keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

constexpr unsigned char ESCAPE = 27;
constexpr int ENTER = 13;
// Bytes of one escape sequence arrive together; a gap this long ends it.
constexpr int SEQUENCE_GAP_MS = 30;

termios saved_terminal;
volatile std::sig_atomic_t terminal_changed = 0;

void restore_terminal() {
    if (terminal_changed) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
        terminal_changed = 0;
    }
}

// The signal is blocked while its handler runs, so the raised one takes its default action once
// this returns, with the terminal already restored.
void restore_and_reraise(int sig) {
    restore_terminal();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

constexpr int handled_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

int read_byte() {
    unsigned char c;
    ssize_t n;
    do {
        n = read(STDIN_FILENO, &c, 1);
    } while (n < 0 && errno == EINTR);
    return n == 1 ? c : -1;
}

bool more_bytes_follow() {
    pollfd p = {STDIN_FILENO, POLLIN, 0};
    return poll(&p, 1, SEQUENCE_GAP_MS) > 0 && (p.revents & POLLIN);
}

int read_terminal_key() {
    if (tcgetattr(STDIN_FILENO, &saved_terminal) != 0) return read_byte();
    struct sigaction previous[sizeof handled_signals / sizeof handled_signals[0]];
    struct sigaction restoring = {};
    restoring.sa_handler = restore_and_reraise;
    sigemptyset(&restoring.sa_mask);
    // The handlers go in before the terminal changes, so none of these signals finds it changed
    // without a way back.
    for (std::size_t i = 0; i < sizeof handled_signals / sizeof handled_signals[0]; ++i)
        sigaction(handled_signals[i], &restoring, &previous[i]);

    termios raw = saved_terminal;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // Set before the change itself: a signal between the two lines then restores needlessly
    // instead of not at all.
    terminal_changed = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);

    int key = read_byte();
    // A lone Escape has nothing behind it within the gap and stays 27.
    if (key == ESCAPE && more_bytes_follow()) {
        while (more_bytes_follow() && read_byte() >= 0) {
        }
        key = 0;
    }

    restore_terminal();
    for (std::size_t i = 0; i < sizeof handled_signals / sizeof handled_signals[0]; ++i)
        sigaction(handled_signals[i], &previous[i], nullptr);
    return key;
}

int read_piped_key() {
    int key = read_byte();
    if (key == 0) read_byte();  // the second code of an extended key
    return key;
}

}  // namespace

int read_key_without_echo() {
    int key = isatty(STDIN_FILENO) ? read_terminal_key() : read_piped_key();
    return key == '\n' ? ENTER : key;
}
