// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// End-to-end tests of --help, /? and --version: the exact screens, the pager
// answering keys from standard input, and the exit status; and of unknown
// switches, which end a run before any file.
#include <string>
#include <vector>

#include "support/help_screen.h"
#include "support/process.h"
#include "support/support.h"

namespace {

// What a help run prints when the pager shows `pages` pages: the banner, an
// empty line, the pages, and after each page but the last one shown the
// prompt and its erasure; the last page of all has no prompt after it.
std::string help_screen(std::size_t pages) {
    std::string s = banner_line + "\n";
    for (std::size_t i = 0; i < pages; ++i) {
        s += help_pages[i];
        if (i + 1 < help_pages.size()) s += prompt_and_erase;
    }
    return s;
}

struct HelpRequest {
    const char* name;
    std::vector<std::string> args;
};

const HelpRequest help_requests[] = {
    {"no arguments", {}},
    {"--help", {"--help"}},
    {"/?", {"/?"}},
    {"--help after a file name", {"PIC.ART", "--help"}},
    {"/? after switches", {"/x300", "/v", "/?"}},
    {"--help before an unknown switch", {"--help", "/q"}},
};

}  // namespace

TEST(CliOptionsTest, HelpRequestsShowTheFirstPageAndStopAtN) {
    for (const auto& request : help_requests) {
        SCOPED_TRACE(request.name);
        TempDir dir;
        ASSERT_TRUE(write_file(dir / "PIC.ART", art_plain(make_test_picture(20, 10))));
        RunResult r = run_pixshift(dir.path, request.args, "n");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, help_screen(1));
        EXPECT_EQ(r.err, "");
        // The help screen converts nothing, even with a matching file named.
        EXPECT_EQ(list_dir(dir.path), std::vector<std::string>{"PIC.ART"});
    }
}

TEST(CliOptionsTest, PagerAnswersFromStandardInput) {
    struct Case {
        const char* name;
        std::string keys;
        std::size_t pages;
    };
    const Case cases[] = {
        {"N", "N", 1},
        {"n", "n", 1},
        {"end of input", "", 1},
        {"Escape", "\x1b", 1},
        {"y", "y", 2},
        {"Y", "Y", 2},
        {"y then q", "yq", 2},
        {"Y then q", "Yq", 2},
        {"Enter as line feed", "\n", 2},
        {"Enter as carriage return", "\r", 2},
        {"y, Y", "yY", 3},
        {"y three times", "yyy", 4},
        {"y, Enter, y", "y\ry", 4},
        {"both Enters, y", "\r\ny", 4},
        {"every page", "yY\r\n", 5},
        {"y for every page", "yyyy", 5},
        {"more keys than pages", "yyyyyyyy", 5},
        {"extended key", std::string("\0H", 2), 1},
        {"extended key whose second code is y", std::string("\0y", 2), 1},
        {"y after an extended key", std::string("\0Hy", 3), 1},
        {"extended key after a page", std::string("y\0H", 3), 2},
    };
    for (const auto& request : {std::vector<std::string>{}, {"--help"}, {"/?"}}) {
        for (const auto& c : cases) {
            SCOPED_TRACE((request.empty() ? "no arguments" : request[0]) + ", keys: " + c.name);
            TempDir dir;
            RunResult r = run_pixshift(dir.path, request, c.keys);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, help_screen(c.pages));
            EXPECT_EQ(r.err, "");
        }
    }
}

TEST(CliOptionsTest, VersionPrintsTheBannerLineAlone) {
    const std::vector<std::vector<std::string>> requests = {
        {"--version"},
        {"PIC.ART", "OUT.TIF", "--version"},
        {"--version", "/q"},
        {"--version", "--help"},
    };
    for (const auto& args : requests) {
        SCOPED_TRACE(args.size() > 1 ? args[0] + " " + args[1] : args[0]);
        TempDir dir;
        ASSERT_TRUE(write_file(dir / "PIC.ART", art_plain(make_test_picture(20, 10))));
        RunResult r = run_pixshift(dir.path, args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, banner_line);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(list_dir(dir.path), std::vector<std::string>{"PIC.ART"});
    }
}

TEST(CliOptionsTest, VersionLineIsTheFirstLineOfEveryRun) {
    TempDir dir;
    RunResult version = run_pixshift(dir.path, {"--version"});
    RunResult run = run_pixshift(dir.path, {"NOTHING"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, version.out + "\n" + conversions_completed(0));
}

TEST(CliOptionsTest, UnknownSwitchEndsTheRunBeforeAnyFile) {
    // Only the exact spellings of --help and --version are recognised; an
    // unknown switch met first ends the run before a later --help or
    // --version is read, and before any file is converted.
    struct Case {
        std::vector<std::string> args;
        std::string unknown;
    };
    const Case cases[] = {
        {{"PIC", "/z"}, "/z"},
        {{"PIC", "-"}, "-"},
        {{"PIC", "/q"}, "/q"},
        {{"--HELP"}, "--HELP"},
        {{"-?"}, "-?"},
        {{"--"}, "--"},
        {{"--Version"}, "--Version"},
        {{"-help"}, "-help"},
        {{"/q", "--help"}, "/q"},
        {{"/q", "--version"}, "/q"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        TempDir dir;
        ASSERT_TRUE(write_file(dir / "PIC.ART", art_plain(make_test_picture(8, 8))));
        RunResult r = run_pixshift(dir.path, c.args, "n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, banner_line + "\n");
        EXPECT_EQ(r.err, "Error #8100: Unknown switch: " + c.unknown + "\n");
        EXPECT_EQ(list_dir(dir.path), std::vector<std::string>{"PIC.ART"});
    }
}
