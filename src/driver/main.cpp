// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// pixshift: converts PFS: First Publisher pictures into other bilevel formats.
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/conversion_run.h"
#include "driver/report.h"
#include "platform/process.h"

// Parses the arguments into settings, then answers a version or help request, reports an unknown
// switch, or runs the conversions. The version request prints its single line without the blank
// line that the banner adds.
static void print_banner() { print("%s\n\n", banner_first_line); }

static int run(const std::vector<std::string>& args) {
    Settings settings;
    ParseResult parsed = parse_arguments(args, settings);
    switch (parsed.outcome) {
    case ParseOutcome::Version: print("%s\n", banner_first_line); return 0;
    case ParseOutcome::Help: print_banner(); show_help(read_key_without_echo); return 0;
    case ParseOutcome::UnknownSwitch:
        print_banner();
        return fail(ERR_UNKNOWN_SWITCH, "Unknown switch: ", parsed.bad_argument);
    case ParseOutcome::Run: break;
    }
    print_banner();
    return run_conversions(settings);
}

int main(int argc, char** argv) {
    prepare_process();
    int status = run(program_arguments(argc, argv));
    // Every branch of run hands its status back here, so messages lost on standard output can
    // still turn a status of 0 into 1.
    return finish_standard_output(status);
}
