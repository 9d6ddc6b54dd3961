// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The POSIX side of the programs around the converter: the process's
// start-up and arguments, its messages, and the signals that end it, with
// what their handler cleans first. The files that a signal removes are made,
// renamed and removed here too, each change with the signals held back.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix_side.h"
#include "platform/process.h"
#include "platform/system_side.h"

bool at_default(int sig) {
    struct sigaction current;
    return sigaction(sig, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
           current.sa_handler == SIG_DFL;
}

// ---- What the handler of a signal that ends the process cleans first,
// for the thumbnailer: its unfinished file, and an output to be emptied.

namespace {

// Changed only with the cleaning signals held back, so that the handler never
// meets one half-set.
const char* volatile removed_on_signal = nullptr;
volatile std::sig_atomic_t emptied_on_signal = -1;
// The ending signals whose cleaning handler is in place: those at their
// default when the first file to clean came, so an ignored one stays so.
sigset_t cleaning_signals;

void clean_and_reraise(int sig) {
    const int saved_errno = errno;
    if (const char* path = removed_on_signal) ::unlink(path);
    if (emptied_on_signal >= 0) {
        [[maybe_unused]] const int cut = ::ftruncate(emptied_on_signal, 0);  // nothing more to try on the way out
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    errno = saved_errno;
}

void install_cleaning_handlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    sigemptyset(&cleaning_signals);
    for_each_ending_signal([](int sig) {
        if (at_default(sig)) sigaddset(&cleaning_signals, sig);
    });
    struct sigaction cleaning = {};
    cleaning.sa_handler = clean_and_reraise;
    cleaning.sa_mask = cleaning_signals;
    for_each_ending_signal([&cleaning](int sig) {
        if (sigismember(&cleaning_signals, sig) == 1) sigaction(sig, &cleaning, nullptr);
    });
}

// Runs `change` with the cleaning signals held back.
template <typename Change>
void with_cleaning_held(Change change) {
    install_cleaning_handlers();
    sigset_t before;
    sigprocmask(SIG_BLOCK, &cleaning_signals, &before);
    change();
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

// The file at `path` no longer needs removing: it was renamed or removed.
void forget_removal(const std::string& path) {
    if (!removed_on_signal || path != removed_on_signal) return;
    with_cleaning_held([] {
        std::free(const_cast<char*>(removed_on_signal));
        removed_on_signal = nullptr;
    });
}

}  // namespace

void empty_on_ending_signal(std::FILE* stream) {
    const int fd = stream ? fileno(stream) : -1;
    with_cleaning_held([fd] { emptied_on_signal = fd; });
}

// The file is made and marked for removal on a signal in one step, with the
// signals held back: none can come between and leave it.
std::FILE* create_system_stream_in(const std::string& directory, std::string& created) {
    std::string name = directory + ".pixshift-XXXXXX";
    std::FILE* f = nullptr;
    int failure = 0;
    with_cleaning_held([&] {
        const int fd = mkstemp(name.data());
        if (fd < 0) {
            failure = errno;
            return;
        }
        f = fdopen(fd, "wb");
        char* kept = f ? strdup(name.c_str()) : nullptr;
        if (!kept) {
            failure = f ? ENOMEM : errno;
            if (f) {
                std::fclose(f);
            } else {
                ::close(fd);
            }
            ::unlink(name.c_str());
            f = nullptr;
            return;
        }
        std::free(const_cast<char*>(removed_on_signal));
        removed_on_signal = kept;
    });
    if (!f) {
        errno = failure;
        return nullptr;
    }
    created = name;
    return f;
}

int move_over(const std::string& from, const std::string& to) {
    const int failure = std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    if (failure == 0) forget_removal(from);
    return failure;
}

int remove_file(const std::string& path) {
    const int failure = ::unlink(path.c_str()) == 0 ? 0 : errno;
    forget_removal(path);
    return failure;
}

bool print_text(std::FILE* stream, const char* format, std::va_list arguments) {
    return print_bytes(stream, format, arguments);
}

void prepare_process() {
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    // A file-size limit and a reader that went away fail the write (EFBIG,
    // EPIPE), which is reported like any failed write, instead of ending
    // the process in the middle of a picture with its messages unsaid.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

std::vector<std::string> program_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

int read_input_byte() {
    unsigned char c;
    ssize_t n;
    do {
        n = read(STDIN_FILENO, &c, 1);
    } while (n < 0 && errno == EINTR);
    return n == 1 ? c : -1;
}
