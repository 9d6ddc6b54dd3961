// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Another process changing the output name while the program runs: the
// name is a plain file when the program looks at it and a link to a
// picture or to the input when it opens it, or a link appears at a name
// that was free. Whatever the timing, no picture and no input may be
// written over. Each racer gets thousands of runs, so that a window
// between looking and opening is met many times over.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include "support/fault_support.h"
#include "support/process.h"
#include "support/program_under_test.h"

namespace {

// Runs of the program for each racer: PIXSHIFT_RACE_RUNS, or 2000.
int race_runs() {
    const char* wanted = std::getenv("PIXSHIFT_RACE_RUNS");
    const int runs = wanted ? std::atoi(wanted) : 0;
    return runs > 0 ? runs : 2000;
}

// One turn of a racer in directory `dir`: `turn` counts from 0.
using RacerTurn = std::function<void(const std::string& dir, unsigned turn)>;

// OUT.WPG and a spare name, one a plain file and the other a link to
// `target` made by `make_link`, swap places on every turn in one step: the
// name is never missing, and it changes as often as the system lets it.
using MakeLink = int (*)(const char* target, const char* name);

RacerTurn swapping_with(MakeLink make_link, const std::string& target) {
    return [make_link, target](const std::string& dir, unsigned turn) {
        const std::string spare = dir + "/spare", out = dir + "/OUT.WPG";
        if (turn == 0) {
            write_file(out, std::string());
            // A symbolic link's target is relative to its directory, a hard link's to ours.
            make_link((make_link == symlink ? target : dir + "/" + target).c_str(), spare.c_str());
        }
        renameat2(AT_FDCWD, spare.c_str(), AT_FDCWD, out.c_str(), RENAME_EXCHANGE);
    };
}

// A link to A.ART that comes and goes at the free name NEW.WPG, symbolic
// and hard by turns.
void link_coming_and_going(const std::string& dir, unsigned turn) {
    const std::string out = dir + "/NEW.WPG";
    const bool made = turn % 2 ? symlink("A.ART", out.c_str()) == 0 : link((dir + "/A.ART").c_str(), out.c_str()) == 0;
    if (made) unlink(out.c_str());
}

struct Tally {
    int runs = 0, pictures_changed = 0, inputs_changed = 0, converted = 0, refused = 0, other = 0;
};

TEST(OutputRaces, NoPictureOrInputIsWrittenOverWhileTheOutputNameChanges) {
    SKIP_WHERE_NOT_APPLICABLE();
    const Bytes input = art_plain(make_test_picture(16, 2));
    const Bytes picture = art_plain(make_noise(16, 2, 5));
    struct Racer {
        const char* label;
        RacerTurn turn;
        const char* output;  // the output name typed
    } racers[] = {
        {"symbolic link to a picture", swapping_with(symlink, "B.ART"), "OUT.WPG"},
        {"hard link to a picture", swapping_with(link, "B.ART"), "OUT.WPG"},
        {"symbolic link to the input", swapping_with(symlink, "A.ART"), "OUT.WPG"},
        {"hard link to the input", swapping_with(link, "A.ART"), "OUT.WPG"},
        {"link appearing at a free name", link_coming_and_going, "NEW.WPG"},
    };
    const int runs = race_runs();
    std::printf("%-32s %6s %17s %15s %10s %8s %6s\n", "racer", "runs", "pictures changed", "inputs changed",
                "converted", "refused", "other");
    for (Racer& racer : racers) {
        SCOPED_TRACE(racer.label);
        TempDir d;
        write_file(d / "A.ART", input);
        write_file(d / "B.ART", picture);
        std::atomic<bool> stop{false};
        std::thread rival([&] {
            for (unsigned turn = 0; !stop.load(std::memory_order_relaxed); ++turn) racer.turn(d.path, turn);
        });
        Tally tally;
        for (; tally.runs < runs; ++tally.runs) {
            const RunResult r = run_pixshift(d.path, {"A.ART", racer.output});
            // A changed file is counted and put back, so that every run
            // starts from the same two pictures.
            if (read_file(d / "B.ART") != picture) {
                ++tally.pictures_changed;
                write_file(d / "B.ART", picture);
            }
            if (read_file(d / "A.ART") != input) {
                ++tally.inputs_changed;
                write_file(d / "A.ART", input);
            }
            const std::string shown = shown_name(racer.output);
            if (r.status == 0 && r.err.empty() && r.out.find(conversions_completed(1)) != std::string::npos)
                ++tally.converted;
            else if (r.status == 0 && (r.err == "Error #8104: Output would replace input: " + shown + "\n" ||
                                       r.err == "Error #8105: Output would replace a picture: " + shown + "\n"))
                ++tally.refused;
            else
                ++tally.other;
            if (racer.output == std::string("NEW.WPG")) unlink((d / "NEW.WPG").c_str());
        }
        stop = true;
        rival.join();
        std::printf("%-32s %6d %17d %15d %10d %8d %6d\n", racer.label, tally.runs, tally.pictures_changed,
                    tally.inputs_changed, tally.converted, tally.refused, tally.other);
        std::fflush(stdout);
        EXPECT_EQ(tally.pictures_changed, 0);
        EXPECT_EQ(tally.inputs_changed, 0);
        // The racer met the program both ways: runs that converted into a
        // plain file and runs that found a link and refused it.
        EXPECT_GT(tally.converted, 0);
        EXPECT_GT(tally.refused, 0);
    }
}

}  // namespace
