// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "support/program_under_test.h"
#include "support/support.h"

RunResult run_process(const std::vector<std::string>& argv, const std::string& cwd,
                      const std::string& input) {
    RunResult r;
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) return r;
    // Made before the fork: a child of a process with other threads may
    // call only what is safe in a signal handler, and an allocation may wait
    // forever on a lock another thread held at the fork.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
        // The tests ignore SIGPIPE for feeding input; a program starts with
        // the default, as from a shell.
        signal(SIGPIPE, SIG_DFL);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    signal(SIGPIPE, SIG_IGN);
    size_t written = 0;
    if (input.empty()) {
        close(in_pipe[1]);
        in_pipe[1] = -1;
    }
    fcntl(out_pipe[0], F_SETFL, O_NONBLOCK);
    fcntl(err_pipe[0], F_SETFL, O_NONBLOCK);
    bool out_open = true, err_open = true;
    char buf[65536];
    while (out_open || err_open) {
        pollfd fds[3];
        int n = 0;
        if (out_open) fds[n++] = {out_pipe[0], POLLIN, 0};
        if (err_open) fds[n++] = {err_pipe[0], POLLIN, 0};
        if (in_pipe[1] >= 0) fds[n++] = {in_pipe[1], POLLOUT, 0};
        if (poll(fds, n, -1) < 0 && errno != EINTR) break;
        for (int i = 0; i < n; ++i) {
            if (!fds[i].revents) continue;
            if (fds[i].fd == in_pipe[1]) {
                ssize_t w = write(in_pipe[1], input.data() + written, input.size() - written);
                if (w > 0) written += static_cast<size_t>(w);
                if (w < 0 || written == input.size()) {
                    close(in_pipe[1]);
                    in_pipe[1] = -1;
                }
                continue;
            }
            ssize_t got = read(fds[i].fd, buf, sizeof buf);
            if (got > 0) {
                (fds[i].fd == out_pipe[0] ? r.out : r.err).append(buf, static_cast<size_t>(got));
            } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                if (fds[i].fd == out_pipe[0]) out_open = false;
                else err_open = false;
            }
        }
    }
    if (in_pipe[1] >= 0) close(in_pipe[1]);
    close(out_pipe[0]);
    close(err_pipe[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return r;
}

namespace {

// Wine without its preloader (Debian ships none) now and then fails to map
// its shared user data at start (about one start in a few thousand) and
// ends with status 1 before the program runs. Every run of pixshift prints
// its banner first, so a run with status 1 and no output at all never began.
bool program_never_started(const RunResult& r) { return r.status == 1 && r.out.empty() && r.err.empty(); }
// The first start counts, so there are at most two more.
constexpr int WINDOWS_START_ATTEMPTS = 3;

}  // namespace

RunResult run_program_bytes(const std::vector<std::string>& prefix, const std::string& cwd,
                            const std::vector<std::string>& args, const std::string& input) {
    std::vector<std::string> argv = prefix;
    for (const std::string& word : program_command()) argv.push_back(word);
    argv.insert(argv.end(), args.begin(), args.end());
    RunResult r = run_process(argv, cwd, input);
    for (int attempt = 1; attempt < WINDOWS_START_ATTEMPTS && testing_windows_build() && program_never_started(r);
         ++attempt)
        r = run_process(argv, cwd, input);
    return r;
}

RunResult run_program(const std::vector<std::string>& prefix, const std::string& cwd,
                      const std::vector<std::string>& args, const std::string& input) {
    RunResult r = run_program_bytes(prefix, cwd, args, input);
    r.out = unix_line_ends(r.out);
    r.err = unix_line_ends(r.err);
    return r;
}

RunResult run_pixshift(const std::string& cwd, const std::vector<std::string>& args,
                       const std::string& input) {
    return run_program({}, cwd, args, input);
}

RunResult run_shell(const std::string& command, const std::string& cwd) {
    return run_process({"/bin/sh", "-c", command}, cwd);
}

bool have_tool(const std::string& name) {
    return run_shell("command -v " + shell_quote(name) + " >/dev/null 2>&1").status == 0;
}

bool decode_with(const std::string& command, const std::string& path, Bitmap& out,
                 std::string* diagnostics) {
    std::string cmd = command;
    // Each "{}" is replaced, so a command may name the path more than once.
    for (size_t at; (at = cmd.find("{}")) != std::string::npos;) cmd.replace(at, 2, shell_quote(path));
    RunResult r = run_shell(cmd);
    if (diagnostics) *diagnostics = r.err;
    if (r.status != 0) {
        // Replaces the plain error text set above, for example with "exit 127: ..." for a command
        // not found. On status 0 with an unreadable picture the plain text remains.
        if (diagnostics) *diagnostics = "exit " + std::to_string(r.status) + ": " + r.err;
        return false;
    }
    return parse_pnm_as_bitmap(r.out, out);
}

