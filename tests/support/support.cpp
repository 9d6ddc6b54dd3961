#include "support/support.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

std::string pixshift_binary() {
    if (const char* p = std::getenv("PIXSHIFT_BINARY")) return p;
    return PIXSHIFT_BINARY;
}

std::string source_dir() { return PIXSHIFT_SOURCE_DIR; }

const std::string banner_line = "PFS:FP PIXSHIFT Image Translator: V2.1 ... by the PIXSHIFT developers\n";

std::string conversions_completed(int count) { return std::to_string(count) + " conversion(s) completed.\n"; }

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/pixshift-test-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data())) path = buf.data();
    // Make it reachable for tests that drop privileges.
    chmod(path.c_str(), 0777);
}

static void remove_tree(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        chmod(path.c_str(), 0700);
        if (DIR* d = opendir(path.c_str())) {
            while (dirent* e = readdir(d)) {
                if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
                remove_tree(path + "/" + e->d_name);
            }
            closedir(d);
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

TempDir::~TempDir() {
    if (!path.empty() && !std::getenv("PIXSHIFT_KEEP_TEMP")) remove_tree(path);
}

bool write_file(const std::string& path, const Bytes& data) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(f);
}

bool write_file(const std::string& path, const std::string& data) {
    return write_file(path, Bytes(data.begin(), data.end()));
}

Bytes read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::string read_text(const std::string& path) {
    Bytes b = read_file(path);
    return std::string(b.begin(), b.end());
}

bool file_exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> list_dir(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
            names.push_back(e->d_name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

RunResult run_process(const std::vector<std::string>& argv, const std::string& cwd,
                      const std::string& input) {
    RunResult r;
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) return r;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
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

RunResult run_pixshift(const std::string& cwd, const std::vector<std::string>& args,
                       const std::string& input) {
    std::vector<std::string> argv = {pixshift_binary()};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv, cwd, input);
}

RunResult run_shell(const std::string& command, const std::string& cwd) {
    return run_process({"/bin/sh", "-c", command}, cwd);
}

bool have_tool(const std::string& name) {
    return run_shell("command -v " + shell_quote(name) + " >/dev/null 2>&1").status == 0;
}

bool running_in_ci() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

std::string shell_quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

bool decode_with(const std::string& command, const std::string& path, Bitmap& out,
                 std::string* diagnostics) {
    std::string cmd = command;
    for (size_t at; (at = cmd.find("{}")) != std::string::npos;) cmd.replace(at, 2, shell_quote(path));
    RunResult r = run_shell(cmd);
    if (diagnostics) *diagnostics = r.err;
    if (r.status != 0) {
        if (diagnostics) *diagnostics = "exit " + std::to_string(r.status) + ": " + r.err;
        return false;
    }
    return parse_pnm_as_bitmap(r.out, out);
}

std::string describe_difference(const Bitmap& expected, const Bitmap& actual) {
    std::ostringstream s;
    if (expected.width != actual.width || expected.height != actual.height) {
        s << "size " << actual.width << "x" << actual.height << ", expected " << expected.width << "x"
          << expected.height;
        return s.str();
    }
    int shown = 0;
    long count = 0;
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x)
            if (expected.at(x, y) != actual.at(x, y)) {
                if (shown++ < 5) s << "(" << x << "," << y << ") is " << int(actual.at(x, y)) << "; ";
                ++count;
            }
    s << count << " pixels differ";
    return s.str();
}
