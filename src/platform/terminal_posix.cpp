// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The keyboard of the help pager where the system is the host's own (under
// Emscripten the keys come from emscripten.cpp): termios on a terminal, with
// the terminal given back on a signal and taken again after a stop; one byte
// from a pipe.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/posix_side.h"
#include "platform/process.h"
#include "platform/system_side.h"

namespace {

constexpr unsigned char ESCAPE = 27;
// Bytes of one escape sequence arrive together; a gap this long ends it.
constexpr int SEQUENCE_GAP_MS = 30;

termios saved_terminal;
termios key_terminal;  // saved_terminal without line editing or echo
volatile std::sig_atomic_t terminal_changed = 0;
// Set while the prompt waits for its key, so that a continue takes the
// terminal again only then.
volatile std::sig_atomic_t awaiting_key = 0;

// The signals whose handler gives the terminal back and then takes their
// default action: those that end the process, and SIGTSTP, after which the
// continue takes the terminal again.
template <typename Visit>
void for_each_restoring_signal(Visit visit) {
    for_each_ending_signal(visit);
    visit(SIGTSTP);
}

struct sigaction restoring_action;
// The restoring signals whose handler is in place: only those still at their
// default, so a signal the parent ignores (nohup's SIGHUP, and SIGPIPE and
// SIGXFSZ, which the program ignores itself) stays ignored.
sigset_t caught_signals;
struct sigaction previous_resuming;

void enter_key_mode() {
    terminal_changed = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &key_terminal);
}

void restore_terminal() {
    if (terminal_changed) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
        terminal_changed = 0;
    }
}

void restore_and_reraise(int sig) {
    int saved_errno = errno;
    restore_terminal();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    errno = saved_errno;  // SIGTSTP comes back here once continued
}

// Continued after Ctrl-Z: the stop gave the terminal back and left SIGTSTP at
// its default, so take the terminal again and re-arm the stop handler, or the
// key would be echoed and wait for Enter.
void resume_at_prompt(int) {
    if (!awaiting_key) return;
    int saved_errno = errno;
    enter_key_mode();
    if (sigismember(&caught_signals, SIGTSTP) == 1) sigaction(SIGTSTP, &restoring_action, nullptr);
    errno = saved_errno;
}

void install_prompt_handlers() {
    sigemptyset(&caught_signals);
    for_each_restoring_signal([](int sig) {
        if (at_default(sig)) sigaddset(&caught_signals, sig);
    });
    // The handlers block one another, so a continue cannot take the terminal
    // again between a fatal signal's restoring and its default action.
    sigset_t mask = caught_signals;
    sigaddset(&mask, SIGCONT);

    restoring_action = {};
    restoring_action.sa_handler = restore_and_reraise;
    restoring_action.sa_mask = mask;
    for_each_restoring_signal([](int sig) {
        if (sigismember(&caught_signals, sig) == 1) sigaction(sig, &restoring_action, nullptr);
    });

    struct sigaction resuming = {};
    resuming.sa_handler = resume_at_prompt;
    resuming.sa_mask = mask;
    sigaction(SIGCONT, &resuming, &previous_resuming);
}

void remove_prompt_handlers() {
    for_each_restoring_signal([](int sig) {
        if (sigismember(&caught_signals, sig) == 1) std::signal(sig, SIG_DFL);
    });
    sigaction(SIGCONT, &previous_resuming, nullptr);
}

bool more_bytes_follow() {
    pollfd p = {STDIN_FILENO, POLLIN, 0};
    return poll(&p, 1, SEQUENCE_GAP_MS) > 0 && (p.revents & POLLIN);
}

// A byte typed with the key arrives with it; waiting no longer than the gap
// keeps a lone lead byte or escape from hanging the prompt.
bool skip_arrived_byte() {
    return more_bytes_follow() && read_input_byte() >= 0;
}

// Whatever came with the key goes too, so none of it is left for the shell.
void drain_arrived_bytes() {
    while (skip_arrived_byte()) {
    }
}

int read_key_bytes() {
    int key = read_input_byte();
    if (key == ESCAPE && more_bytes_follow()) {
        drain_arrived_bytes();
        return 0;
    }
    int continuations = continuation_count(key);
    if (continuations > 0) {
        for (int i = 0; i < continuations && skip_arrived_byte(); ++i) {
        }
        drain_arrived_bytes();
    }
    return key;
}

int read_terminal_key() {
    if (tcgetattr(STDIN_FILENO, &saved_terminal) != 0) return read_input_byte();
    key_terminal = saved_terminal;
    key_terminal.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    key_terminal.c_cc[VMIN] = 1;
    key_terminal.c_cc[VTIME] = 0;

    install_prompt_handlers();
    awaiting_key = 1;
    enter_key_mode();

    int key = read_key_bytes();

    awaiting_key = 0;
    restore_terminal();
    remove_prompt_handlers();
    return key;
}

}  // namespace

int read_key_without_echo() {
    return as_pager_key(isatty(STDIN_FILENO) ? read_terminal_key() : read_piped_key(read_input_byte));
}
