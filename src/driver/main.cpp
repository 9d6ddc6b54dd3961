// pixshift: converts PFS: First Publisher pictures into other bilevel formats.
#include <cstdio>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/conversion_run.h"
#include "driver/keyboard.h"
#include "driver/report.h"
#include "platform/platform.h"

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
    prepare_process();
    int status = run(std::vector<std::string>(argv + 1, argv + argc));
    return finish_standard_output(status);
}
