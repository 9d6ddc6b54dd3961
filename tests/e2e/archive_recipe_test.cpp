// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The README's recipes for large archives, run as printed there over a small
// tree of ART files (the multi-machine one with this machine and an sshd of
// the test's own for the hosts): every picture must come out beside its input
// and decode to its own pixels, and a failing directory must be reported.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/process.h"
#include "support/program_under_test.h"
#include "support/support.h"

namespace {

// The first shell block of the README's archive section whose text holds
// `marker`; empty when there is none.
std::string readme_recipe(const std::string& marker) {
    std::string readme = read_text(source_dir() + "/README.md");
    std::size_t at = readme.find("\n## Converting large archives\n");
    if (at == std::string::npos) return "";
    std::size_t section_end = readme.find("\n## ", at + 1);
    const std::string fence = "```sh\n";
    while ((at = readme.find(fence, at)) != std::string::npos && at < section_end) {
        std::size_t start = at + fence.size();
        std::size_t end = readme.find("\n```", start);
        if (end == std::string::npos) return "";
        std::string block = readme.substr(start, end - start + 1);
        if (block.find(marker) != std::string::npos) return block;
        at = end;
    }
    return "";
}

std::string program_directory() {
    std::string binary = pixshift_binary();
    return binary.substr(0, binary.rfind('/'));
}

// Runs a recipe in `cwd` with the built pixshift on the PATH.
RunResult run_recipe(const std::string& recipe, const std::string& cwd) {
    return run_shell("PATH=" + shell_quote(program_directory()) + ":\"$PATH\"; export PATH\n" + recipe, cwd);
}

struct TreePicture {
    std::string input;   // below the tree's root
    std::string output;  // the name the run gives it
    Bitmap picture;
};

// A small archive: nested and blank-holding directory names, a path longer
// than a typed name may be, lower-case and mixed-case names, an empty
// directory and one without pictures.
std::vector<TreePicture> archive_pictures() {
    const std::string long_directory = "a/a_directory_whose_path_is_longer_than_any_typed_name/deeper";
    return {
        {"TOP.ART", "TOP.WPG", make_test_picture(41, 17)},
        {"a/PIC1.ART", "a/PIC1.WPG", make_noise(37, 23, 1)},
        {"a/PIC2.ART", "a/PIC2.WPG", make_noise(64, 9, 2)},
        {"a/deep/er/pic.art", "a/deep/er/pic.wpg", make_test_picture(17, 30)},
        {"b c/Mixed.Art", "b c/Mixed.wpg", make_noise(9, 5, 3)},
        {long_directory + "/LONG.ART", long_directory + "/LONG.WPG", make_test_picture(100, 50)},
    };
}

bool make_tree(const std::string& root, const std::vector<TreePicture>& pictures) {
    std::string dirs = "mkdir -p " + shell_quote(root + "/empty") + " " + shell_quote(root + "/docs");
    for (const auto& p : pictures) {
        std::string dir = p.input.substr(0, p.input.rfind('/') == std::string::npos ? 0 : p.input.rfind('/'));
        dirs += " " + shell_quote(root + "/" + dir);
    }
    if (run_shell(dirs).status != 0) return false;
    if (!write_file(root + "/docs/README.TXT", std::string("not a picture\n"))) return false;
    for (const auto& p : pictures)
        if (!write_file(root + "/" + p.input, art_plain(p.picture))) return false;
    return true;
}

// Every file below `root`, as paths relative to it, sorted.
std::vector<std::string> tree_files(const std::string& root) {
    RunResult r = run_shell("find . -type f | sed 's|^\\./||' | LC_ALL=C sort", root);
    std::vector<std::string> files;
    std::size_t start = 0;
    for (std::size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1)
        files.push_back(r.out.substr(start, end - start));
    return files;
}

void expect_converted_tree(const std::string& root, const std::vector<TreePicture>& pictures,
                           std::vector<std::string> other_files) {
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.output);
        Bitmap decoded;
        std::string why;
        ASSERT_TRUE(decode_with("gm convert WPG:{} pbm:-", root + "/" + p.output, decoded, &why)) << why;
        EXPECT_EQ(decoded, p.picture) << describe_difference(p.picture, decoded);
        other_files.push_back(p.input);
        other_files.push_back(p.output);
    }
    // Nothing else was written anywhere in the tree.
    std::sort(other_files.begin(), other_files.end());
    EXPECT_EQ(tree_files(root), other_files);
}

// Replaces the first `from` in `text`; false when there is none.
bool replace_once(std::string& text, const std::string& from, const std::string& to) {
    std::size_t at = text.find(from);
    if (at == std::string::npos) return false;
    text.replace(at, from.size(), to);
    return true;
}

// `text` written so that it may stand inside a single-quoted shell word.
std::string in_single_quotes(const std::string& text) {
    std::string quoted = shell_quote(text);
    return quoted.substr(1, quoted.size() - 2);
}

sockaddr_in loopback(int port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    return addr;
}

// A port of 127.0.0.1 that was free a moment ago: the kernel's pick for port 0.
int free_loopback_port() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in addr = loopback(0);
    socklen_t len = sizeof addr;
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

bool loopback_port_accepts(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in addr = loopback(port);
    bool accepted = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return accepted;
}

// An sshd of the test's own on 127.0.0.1 that lets in only the user running
// the test, with a key made for it. Everything lives in one directory of mode
// 700; sshd runs in a process group of its own, which is ended, and sshd
// reaped, when the object goes.
class TestSshd {
public:
    explicit TestSshd(std::string dir) : dir_(std::move(dir)) {}
    ~TestSshd() { stop(); }
    TestSshd(const TestSshd&) = delete;
    TestSshd& operator=(const TestSshd&) = delete;

    // Empty once sshd accepts connections, otherwise what went wrong.
    std::string start();
    std::string log() const { return read_text(dir_ + "/sshd.log"); }
    // The ssh command line that logs in to this sshd, with `command` after it.
    std::vector<std::string> ssh_argv(const std::string& command = "") const;
    // The same as one line, the way GNU parallel's --sshlogin takes it.
    std::string ssh_login() const;

private:
    std::string make_keys_and_config();
    void stop();

    std::string dir_;
    std::string user_;
    int port_ = -1;
    pid_t pid_ = -1;
};

std::string TestSshd::make_keys_and_config() {
    const passwd* pw = getpwuid(geteuid());
    if (!pw) return "no user name for uid " + std::to_string(geteuid());
    user_ = pw->pw_name;
    if (mkdir(dir_.c_str(), 0700) != 0 || chmod(dir_.c_str(), 0700) != 0) return "cannot make " + dir_;
    for (const char* key : {"host_key", "client_key"}) {
        RunResult r = run_process({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "pixshift test",
                                   "-f", dir_ + "/" + key},
                                  dir_);
        if (r.status != 0) return std::string("ssh-keygen for ") + key + " failed: " + r.err;
    }
    if (!write_file(dir_ + "/authorized_keys", read_text(dir_ + "/client_key.pub")))
        return "cannot write authorized_keys";
    // sshd started by root wants its privilege-separation directory.
    if (geteuid() == 0 && mkdir("/run/sshd", 0755) != 0 && errno != EEXIST)
        return "cannot make /run/sshd";
    return "";
}

std::string TestSshd::start() {
    if (std::string why = make_keys_and_config(); !why.empty()) return why;
    const std::string config = dir_ + "/sshd_config";
    // Another program may take the free port before sshd does: then again on another.
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = free_loopback_port();
        if (port_ < 0) return "no free port on 127.0.0.1";
        // StrictModes no: the directory lies below the world-writable /tmp.
        const std::string text = "ListenAddress 127.0.0.1\n"
                                 "Port " + std::to_string(port_) + "\n"
                                 "HostKey " + dir_ + "/host_key\n"
                                 "PidFile " + dir_ + "/sshd.pid\n"
                                 "AuthorizedKeysFile " + dir_ + "/authorized_keys\n"
                                 "AllowUsers " + user_ + "\n"
                                 "PermitRootLogin prohibit-password\n"
                                 "PubkeyAuthentication yes\n"
                                 "PasswordAuthentication no\n"
                                 "KbdInteractiveAuthentication no\n"
                                 "UsePAM no\n"
                                 "StrictModes no\n"
                                 "MaxStartups 100\n"
                                 "LogLevel VERBOSE\n";
        if (!write_file(config, text)) return "cannot write " + config;
        const std::string log_path = dir_ + "/sshd.log";
        pid_ = fork();
        if (pid_ < 0) return "fork failed";
        if (pid_ == 0) {
            setpgid(0, 0);
            int null_fd = open("/dev/null", O_RDONLY);
            int log_fd = open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (null_fd < 0 || log_fd < 0) _exit(126);
            dup2(null_fd, 0);
            dup2(log_fd, 1);
            dup2(log_fd, 2);
            execl("/usr/sbin/sshd", "/usr/sbin/sshd", "-D", "-e", "-f", config.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        setpgid(pid_, pid_);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        bool exited = false;
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited = true;
                break;
            }
            if (loopback_port_accepts(port_)) return "";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!exited) {
            stop();
            return "sshd did not accept on 127.0.0.1 port " + std::to_string(port_) +
                   " within 10 s; its log:\n" + log();
        }
        pid_ = -1;
        if (log().find("Address already in use") == std::string::npos) {
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return "sshd ended with status " + std::to_string(code) + "; its log:\n" + log();
        }
    }
    return "sshd found no free port; its log:\n" + log();
}

void TestSshd::stop() {
    if (pid_ <= 0) return;
    // The group holds sshd and the processes it forked for connections.
    if (kill(-pid_, SIGTERM) != 0) kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (waitpid(pid_, nullptr, WNOHANG) != pid_) {
        if (std::chrono::steady_clock::now() >= deadline) {
            if (kill(-pid_, SIGKILL) != 0) kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
}

std::vector<std::string> TestSshd::ssh_argv(const std::string& command) const {
    // -F /dev/null: neither the user's nor the system's ssh configuration.
    std::vector<std::string> argv = {"ssh", "-F", "/dev/null", "-p", std::to_string(port_),
                                     "-i", dir_ + "/client_key", "-o", "IdentitiesOnly=yes",
                                     "-o", "UserKnownHostsFile=" + dir_ + "/known_hosts",
                                     "-o", "StrictHostKeyChecking=accept-new", "-o", "BatchMode=yes",
                                     "-o", "ConnectTimeout=10", "-o", "LogLevel=ERROR",
                                     user_ + "@127.0.0.1"};
    if (!command.empty()) argv.push_back(command);
    return argv;
}

std::string TestSshd::ssh_login() const {
    std::string line;
    for (const auto& word : ssh_argv()) line += (line.empty() ? "" : " ") + word;
    return line;
}

struct JobLogEntry {
    std::string host;
    std::string exitval;
    std::string command;
};

// The jobs of a GNU parallel job log, after checking its heading; none when
// the heading is not the expected one.
std::vector<JobLogEntry> read_job_log(const std::string& path) {
    const std::string text = read_text(path);
    std::vector<std::vector<std::string>> rows;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::vector<std::string> fields;
        std::size_t field_start = start;
        for (std::size_t tab; (tab = text.find('\t', field_start)) < end; field_start = tab + 1)
            fields.push_back(text.substr(field_start, tab - field_start));
        fields.push_back(text.substr(field_start, end - field_start));
        rows.push_back(fields);
    }
    const std::vector<std::string> heading = {"Seq",     "Host",    "Starttime", "JobRuntime", "Send",
                                              "Receive", "Exitval", "Signal",    "Command"};
    std::vector<JobLogEntry> jobs;
    if (rows.empty() || rows[0] != heading) return jobs;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].size() < heading.size()) return {};
        jobs.push_back({rows[i][1], rows[i][6], rows[i][8]});
    }
    return jobs;
}

// moreutils also ships a program named parallel, with other options.
#define REQUIRE_GNU_PARALLEL()                                                                 \
    do {                                                                                       \
        REQUIRE_TOOL("parallel");                                                              \
        if (run_shell("parallel --version 2>/dev/null | grep -q 'GNU parallel'").status != 0) { \
            if (running_in_ci()) FAIL() << "parallel is not GNU parallel";                     \
            GTEST_SKIP() << "parallel is not GNU parallel, test skipped";                      \
        }                                                                                      \
    } while (0)

}  // namespace

TEST(ArchiveRecipeTest, XargsRecipeConvertsEveryDirectory) {
    SKIP_WHERE_NOT_APPLICABLE();
    REQUIRE_TOOL("gm");
    const std::string recipe = readme_recipe("xargs");
    ASSERT_NE(recipe.find("find archive "), std::string::npos) << "recipe not found: " << recipe;
    TempDir tmp;
    const auto pictures = archive_pictures();
    ASSERT_TRUE(make_tree(tmp / "archive", pictures));

    RunResult r = run_recipe(recipe, tmp.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    expect_converted_tree(tmp / "archive", pictures, {"docs/README.TXT"});
}

TEST(ArchiveRecipeTest, XargsRecipeNamesTheDirectoryThatFailedAndGoesOn) {
    SKIP_WHERE_NOT_APPLICABLE();
    REQUIRE_TOOL("gm");
    const std::string recipe = readme_recipe("xargs");
    TempDir tmp;
    const auto pictures = archive_pictures();
    ASSERT_TRUE(make_tree(tmp / "archive", pictures));
    // An ART header cut short ends the run of that directory.
    ASSERT_TRUE(run_shell("mkdir archive/bad", tmp.path).status == 0);
    ASSERT_TRUE(write_file(tmp / "archive/bad/BAD.ART", Bytes{0, 0, 5, 0, 0}));

    RunResult r = run_recipe(recipe, tmp.path);
    EXPECT_EQ(r.status, 123);
    EXPECT_EQ(r.err, "Error #8103: Can't read header of: BAD.ART\npixshift failed in archive/bad\n");
    expect_converted_tree(tmp / "archive", pictures, {"bad/BAD.ART", "docs/README.TXT"});
}

TEST(ArchiveRecipeTest, GnuParallelRecipeConvertsEveryDirectory) {
    SKIP_WHERE_NOT_APPLICABLE();
    REQUIRE_TOOL("gm");
    REQUIRE_GNU_PARALLEL();
    const std::string recipe = readme_recipe("parallel -0 --tag --joblog");
    ASSERT_NE(recipe.find("find archive "), std::string::npos) << "recipe not found: " << recipe;
    TempDir tmp;
    const auto pictures = archive_pictures();
    ASSERT_TRUE(make_tree(tmp / "archive", pictures));

    RunResult r = run_recipe(recipe, tmp.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("Error #"), std::string::npos) << r.err;
    expect_converted_tree(tmp / "archive", pictures, {"docs/README.TXT"});
    EXPECT_TRUE(file_exists(tmp / "convert.log"));
}

TEST(ArchiveRecipeTest, GnuParallelRecipeSharesTheArchiveWithAnSshLogin) {
    SKIP_WHERE_NOT_APPLICABLE();
    REQUIRE_TOOL("gm");
    REQUIRE_GNU_PARALLEL();
    REQUIRE_TOOL("/usr/sbin/sshd");
    REQUIRE_TOOL("ssh");
    REQUIRE_TOOL("ssh-keygen");
    std::string recipe = readme_recipe("--sshlogin");
    TempDir tmp;
    const auto pictures = archive_pictures();
    ASSERT_TRUE(make_tree(tmp / "archive", pictures));
    ASSERT_TRUE(run_shell("mkdir archive/bad", tmp.path).status == 0);
    ASSERT_TRUE(write_file(tmp / "archive/bad/BAD.ART", Bytes{0, 0, 5, 0, 0}));

    TestSshd sshd(tmp / "ssh");
    const std::string not_started = sshd.start();
    ASSERT_EQ(not_started, "");
    // One login first, which also records the host key: a refusal shows here
    // in the words of both sides.
    RunResult login = run_process(sshd.ssh_argv("true"), tmp.path);
    ASSERT_EQ(login.status, 0) << "ssh: " << login.err << "\nsshd log:\n" << sshd.log();

    // The recipe as printed, over the test's tree (by its absolute path: the
    // remote side starts in its home directory), on the test's sshd and on
    // this machine. Its command is in single quotes; the remote session has
    // sshd's own PATH, so the built pixshift is put in front of it there.
    const std::string login_name = sshd.ssh_login();
    ASSERT_TRUE(replace_once(recipe, "find /srv/archive ", "find " + shell_quote(tmp / "archive") + " "))
        << "archive path not found in the recipe:\n" << recipe;
    ASSERT_TRUE(replace_once(recipe, "--sshlogin 8/alpha,8/beta,: ",
                             "--sshlogin " + shell_quote("4/" + login_name + ",:") + " "))
        << "host list not found in the recipe:\n" << recipe;
    const std::string remote_path = "PATH=" + shell_quote(program_directory()) + ":$PATH ";
    ASSERT_TRUE(
        replace_once(recipe, "'cd {} && pixshift ", "'cd {} && " + in_single_quotes(remote_path) + "pixshift "))
        << "command not found in the recipe:\n" << recipe;
    ASSERT_NE(recipe.find("--joblog convert.log "), std::string::npos) << recipe;

    RunResult r = run_recipe(recipe, tmp.path);
    // GNU parallel's status is the number of jobs that failed.
    EXPECT_EQ(r.status, 1) << r.err << "\nsshd log:\n" << sshd.log();
    const std::string tagged_error = tmp / "archive/bad" + "\tError #8103: Can't read header of: BAD.ART\n";
    EXPECT_NE(r.err.find(tagged_error), std::string::npos) << r.err;
    // The job log lies beside the tree, not in it.
    expect_converted_tree(tmp / "archive", pictures, {"bad/BAD.ART", "docs/README.TXT"});

    // One job per directory; both logins took some, and only the bad
    // directory's job failed.
    const std::vector<JobLogEntry> jobs = read_job_log(tmp / "convert.log");
    RunResult directories = run_shell("find archive -type d | wc -l", tmp.path);
    EXPECT_EQ(std::to_string(jobs.size()) + "\n", directories.out) << read_text(tmp / "convert.log");
    int remote = 0, local = 0, failed = 0;
    for (const auto& job : jobs) {
        SCOPED_TRACE(job.command);
        EXPECT_TRUE(job.host == login_name || job.host == ":") << job.host;
        remote += job.host == login_name;
        local += job.host == ":";
        if (job.command.find(tmp / "archive/bad ") != std::string::npos) {
            ++failed;
            EXPECT_NE(job.exitval, "0");
        } else {
            EXPECT_EQ(job.exitval, "0");
        }
    }
    EXPECT_GE(remote, 1) << read_text(tmp / "convert.log");
    EXPECT_GE(local, 1) << read_text(tmp / "convert.log");
    EXPECT_EQ(failed, 1) << read_text(tmp / "convert.log");
}
