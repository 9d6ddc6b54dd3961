// pixshift: converts PFS: First Publisher pictures into other bilevel formats.
#include <fcntl.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/conversion_run.h"
#include "driver/keyboard.h"
#include "driver/report.h"

// A standard stream started closed would hand its number to the next file
// opened, and the messages meant for it would land in a converted picture:
// each closed one is opened on /dev/null first.
static void keep_standard_streams_apart() {
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
}

static int run(const std::vector<std::string>& args) {
    Settings settings;
    ParseResult parsed = parse_arguments(args, settings);
    if (parsed.outcome == ParseOutcome::Version) {
        std::printf("%s\n", banner_first_line);
        return 0;
    }
    std::printf("%s\n\n", banner_first_line);
    switch (parsed.outcome) {
    case ParseOutcome::Help: show_help(read_key_without_echo); return 0;
    case ParseOutcome::UnknownSwitch: return fail(ERR_UNKNOWN_SWITCH, "Unknown switch: ", parsed.bad_argument);
    case ParseOutcome::Version:
    case ParseOutcome::Run: break;
    }
    return run_conversions(settings);
}

int main(int argc, char** argv) {
    keep_standard_streams_apart();
    // A file-size limit then fails the write with EFBIG, reported like any
    // failed write, instead of killing the process with its messages unsaid.
    std::signal(SIGXFSZ, SIG_IGN);
    int status = run(std::vector<std::string>(argv + 1, argv + argc));
    return finish_standard_output(status);
}
