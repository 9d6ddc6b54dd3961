// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Faults of the driver met on the way and mended: directory entries whose
// names hold the separators of this program's naming, output names that are
// links or FIFOs, directories that cannot be listed, a standard output that
// cannot be written, a file-size limit, and standard streams closed at the
// start.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "support/fault_support.h"
#include "support/process.h"
#include "support/program_under_test.h"

namespace {

TEST(SeparatorNames, APictureNameHoldingABackslashOrColonIsReportedAndTheRunGoesOn) {
    TempDir d;
    ASSERT_EQ(mkdir((d / "x").c_str(), 0755), 0);
    write_file(d / "x/y.art", sample("sample_packed.art"));
    write_file(d / "x\\y.art", sample("sample_plain.art"));
    write_file(d / "a:b.art", sample("sample_plain.art"));
    write_file(d / "c:d.txt", std::string("not a picture\n"));
    write_file(d / "z.art", sample("sample_plain.art"));
    Snapshot before = snapshot(d.path);
    Snapshot inside = snapshot(d / "x");
    // Such a name cannot be named as one file (it would be taken apart into a
    // directory and a file): a picture is reported and skipped, any other
    // file passed by. Before, "x\y.art" was read as x/y.art and written to
    // x/y.wpg, and the file after "a:b.art" was looked for as "a:z.art".
    RunResult r = run_guarded(d.path, {"*.*"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Error #8106: Name can't be used: A:B.ART\n"
                     "Error #8106: Name can't be used: X\\Y.ART\n");
    EXPECT_EQ(r.out, banner_line + "\nFirst Publisher 229x101 file:\nZ.ART to Z.WPG\n"
                     "\"Natural\" picture size is 3.180W x 1.402H inches.\n" + conversions_completed(1));
    EXPECT_EQ(list_dir(d / "x"), std::vector<std::string>{"y.art"});
    expect_unchanged(d.path, before);
    expect_unchanged(d / "x", inside);
}

// An output name that is a link writes into the file it resolves to; A.ART
// and B.ART must come through every case untouched.
TEST(LinkedOutputs, ALinkThatReachesAPictureIsRefusedAndADanglingOneIsFollowed) {
    SKIP_WHERE_NOT_APPLICABLE();
    struct Case {
        const char* setup;  // shell commands run in the directory
        std::vector<std::string> args;
        std::string err;
        int converted;
        const char* created;  // a file the run must create, or ""
    } cases[] = {
        // The link is refused for A.ART as the input, then for B.ART as a picture.
        {"ln -s A.ART NEW.TIF", {"*.ART", "NEW.TIF"},
         "Error #8104: Output would replace input: NEW.TIF\n"
         "Error #8105: Output would replace a picture: NEW.TIF\n", 0, ""},
        {"ln B.ART COPY.WPG", {"A.ART", "COPY.WPG"}, "Error #8105: Output would replace a picture: COPY.WPG\n", 0, ""},
        {"mkdir out && ln B.ART out/B.ART && ln out/B.ART out/COPY.WPG", {"A.ART", "out/COPY.WPG"},
         "Error #8105: Output would replace a picture: OUT/COPY.WPG\n", 0, ""},
        {"mkdir -p other out && cp A.ART other/P.ART && ln -s ../other/P.ART out/L.GIF", {"A.ART", "out/L.GIF"},
         "Error #8105: Output would replace a picture: OUT/L.GIF\n", 0, ""},
        {"ln B.ART DATA && ln -s DATA NEW.PCX", {"A.ART", "NEW.PCX"},
         "Error #8105: Output would replace a picture: NEW.PCX\n", 0, ""},
        {"ln -s missing.tif NEW.TIF", {"A.ART", "NEW.TIF"}, "", 1, "missing.tif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        TempDir d;
        write_file(d / "A.ART", Bytes{0, 0, 8, 0, 0, 0, 1, 0, 0x55, 0});
        write_file(d / "B.ART", Bytes{0, 0, 8, 0, 0, 0, 1, 0, 0xAA, 0});
        ASSERT_EQ(run_shell(c.setup, d.path).status, 0);
        Snapshot before = snapshot(d.path);
        RunResult r = run_guarded(d.path, c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, c.err);
        EXPECT_NE(r.out.find(conversions_completed(c.converted)), std::string::npos) << r.out;
        if (*c.created) {
            EXPECT_GT(read_file(d / c.created).size(), 0u);
        }
        EXPECT_TRUE(read_file(d / "A.ART") == (Bytes{0, 0, 8, 0, 0, 0, 1, 0, 0x55, 0}));
        EXPECT_TRUE(read_file(d / "B.ART") == (Bytes{0, 0, 8, 0, 0, 0, 1, 0, 0xAA, 0}));
        if (!*c.created) {
            expect_unchanged(d.path, before);
        }
    }
}

// A hard link among the outputs may lead to a picture of a directory that
// cannot be listed: the guard cannot know, so it refuses, whether the
// directory is a drop box (write and search, no read) or its listing fails
// part-way. Run without root's privileges, which read every directory.
TEST(LinkedOutputs, ALinkIntoADirectoryThatCannotBeListedIsRefused) {
    SKIP_WHERE_NOT_APPLICABLE();
    REQUIRE_TOOL("setpriv");
    struct Case {
        const char* label;
        mode_t directory_mode;
        bool listing_fails_part_way;
    } cases[] = {{"drop box", 0333, false}, {"input/output error part-way", 0777, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir d;
        std::string binary = reachable_binary(d.path);
        const std::string preload = d / "failing_listing.so";
        write_file(preload, read_file(FAILING_LISTING_LIBRARY));
        write_file(d / "B.ART", sample("sample_plain.art"));
        ASSERT_EQ(mkdir((d / "o").c_str(), 0755), 0);
        for (const char* name : {"A.ART", "C.ART", "D.MAC"}) write_file(d / ("o/" + std::string(name)), sample("sample_bare.mac"));
        ASSERT_EQ(link((d / "o/D.MAC").c_str(), (d / "o/NEW.TIF").c_str()), 0);
        chmod((d / "o/D.MAC").c_str(), 0666);
        const Snapshot before = snapshot(d / "o");
        chmod((d / "o").c_str(), c.directory_mode);
        std::vector<std::string> argv = {"timeout", "120"};
        if (geteuid() == 0)
            for (const char* a : {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}) argv.push_back(a);
        argv.push_back("env");
        if (c.listing_fails_part_way) {
            const char* sanitizer_options = std::getenv("ASAN_OPTIONS");
            argv.push_back("LD_PRELOAD=" + preload);
            argv.push_back("PIXSHIFT_FAILING_LISTING=o/");
            // The sanitizers' runtime must otherwise come first.
            argv.push_back(std::string("ASAN_OPTIONS=") + (sanitizer_options ? sanitizer_options : "") +
                           ":verify_asan_link_order=0");
        }
        for (const std::string& word : {binary, std::string("B.ART"), std::string("o/NEW.TIF")}) argv.push_back(word);
        RunResult r = run_process(argv, d.path);
        chmod((d / "o").c_str(), 0755);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "Error #8105: Output would replace a picture: O/NEW.TIF\n");
        EXPECT_NE(r.out.find(conversions_completed(0)), std::string::npos) << r.out;
        expect_unchanged(d / "o", before);
    }
}

TEST(UnlistableDirectories, AreFatalWithTheSystemsNumberWhileAMissingOneIsNoMatch) {
    SKIP_WHERE_NOT_APPLICABLE();
    REQUIRE_TOOL("setpriv");
    TempDir d;
    std::string binary = reachable_binary(d.path);
    ASSERT_EQ(mkdir((d / "sub").c_str(), 0755), 0);
    write_file(d / "sub/a.art", sample("sample_plain.art"));
    chmod((d / "sub").c_str(), 0311);  // entered but not listed
    write_file(d / "a.art", sample("sample_plain.art"));
    struct Case {
        std::vector<std::string> args;
        std::string err;
        int status;
    } cases[] = {
        {{"sub/a"}, "Error #13: Can't search: SUB/A.ART\n", 1},
        {{"sub\\*.*", "out/"}, "Error #13: Can't search: SUB\\*.*\n", 1},
        {{"a.art/x.art"}, "Error #20: Can't search: A.ART/X.ART\n", 1},
        {{"missing/a.art"}, "", 0},
        {{"nothing*.mac"}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        RunResult r = run_guarded(d.path, c.args, true, binary);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, banner_line + "\n" + (c.status == 0 ? conversions_completed(0) : ""));
    }
    chmod((d / "sub").c_str(), 0755);
    EXPECT_EQ(list_dir(d / "sub"), std::vector<std::string>{"a.art"});
}

// Runs the program with standard output on a full device.
RunResult run_into_full_stdout(const std::string& cwd, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"sh", "-c", "exec \"$0\" \"$@\" >/dev/full </dev/null"};
    for (const std::string& word : program_command()) argv.push_back(word);
    argv.insert(argv.end(), args.begin(), args.end());
    RunResult r = run_process(argv, cwd);
    r.err = unix_line_ends(r.err);
    return r;
}

TEST(FullStandardOutput, IsReportedOnEveryPathAndConvertedFilesStay) {
    SKIP_WHERE_NOT_APPLICABLE();
    TempDir d;
    write_file(d / "pic.art", sample("sample_plain.art"));
    write_file(d / "cut.art", Bytes{0, 0, 5, 0, 0});
    ASSERT_EQ(run_guarded(d.path, {"pic.art", "ref.tif"}).status, 0);
    const std::string lost = "Error #28: Can't write to standard output\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"pic.art", "out.tif"}, lost},
        {{"--help"}, lost},
        {{"--version"}, lost},
        {{"/q"}, "Error #8100: Unknown switch: /q\n" + lost},
        {{"cut.art"}, "Error #8103: Can't read header of: CUT.ART\n" + lost},
        {{"nothing*.art"}, lost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        RunResult r = run_into_full_stdout(d.path, c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_TRUE(read_file(d / "out.tif") == read_file(d / "ref.tif"));
}

TEST(FileSizeLimit, FailsTheWriteWithEfbigAtTheStageItFallsIn) {
    SKIP_WHERE_NOT_APPLICABLE();
    REQUIRE_TOOL("prlimit");
    TempDir d;
    write_file(d / "page.mac", sample("sample_bare.mac"));
    write_file(d / "pic.art", sample("sample_plain.art"));
    struct Case {
        const char* limit;
        const char* input;
        std::string report;
        std::string err;
    } cases[] = {
        // 52014 bytes of TIFF: the first full buffer passes the limit.
        {"--fsize=4096", "page.mac", "First Publisher 576x720 file:\nPAGE.MAC to OUT.TIF\n"
                                     "\"Natural\" picture size is 8.000W x 10.000H inches.\n",
         "Error #27: Can't write image data: OUT.TIF\n"},
        // 3103 bytes: all of it still in the buffer until the closing flush.
        {"--fsize=1000", "pic.art", "First Publisher 229x101 file:\nPIC.ART to OUT.TIF\n"
                                    "\"Natural\" picture size is 3.180W x 1.402H inches.\n",
         "Error #27: Can't write trailer: OUT.TIF\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        std::vector<std::string> argv = {"prlimit", c.limit};
        for (const std::string& word : program_command()) argv.push_back(word);
        argv.insert(argv.end(), {c.input, "out.tif"});
        RunResult r = run_process(argv, d.path);
        r.out = unix_line_ends(r.out);
        r.err = unix_line_ends(r.err);
        EXPECT_EQ(r.status, 1);  // not 128 + SIGXFSZ
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, banner_line + "\n" + c.report);
    }
}

TEST(FifoOutput, WithoutAReaderIsRefusedInsteadOfWaitedFor) {
    SKIP_WHERE_NOT_APPLICABLE();
    TempDir d;
    write_file(d / "pic.art", sample("sample_plain.art"));
    ASSERT_EQ(mkfifo((d / "out.tif").c_str(), 0644), 0);
    Snapshot before = snapshot(d.path);
    RunResult r = run_guarded(d.path, {"pic.art", "out.tif"});
    EXPECT_EQ(r.status, 1);  // not 124: the open does not wait
    EXPECT_EQ(r.err, "Error #6: Can't use: OUT.TIF\n");
    EXPECT_EQ(r.out, banner_line + "\n");
    struct stat st;
    ASSERT_EQ(lstat((d / "out.tif").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    expect_unchanged(d.path, before);
}

// Everything waiting in a FIFO whose writer has gone.
Bytes drain(int fd) {
    Bytes got;
    std::uint8_t buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) got.insert(got.end(), buffer, buffer + n);
    return got;
}

TEST(FifoOutput, WithAReaderStreamsWhatNeedsNoSeekAndReportsWhatDoes) {
    SKIP_WHERE_NOT_APPLICABLE();
    TempDir d;
    write_file(d / "pic.art", sample("sample_plain.art"));
    ASSERT_EQ(run_guarded(d.path, {"pic.art", "ref.tif"}).status, 0);
    Bytes reference = read_file(d / "ref.tif");
    ASSERT_EQ(reference.size(), 174u + 29u * 101u);
    for (const char* name : {"out.tif", "out.wpg"}) {
        ASSERT_EQ(mkfifo((d / name).c_str(), 0644), 0);
        // The reading end is open before the program starts (the whole output
        // fits in the pipe), so the program never waits for it.
        int reader = open((d / name).c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        RunResult r = run_guarded(d.path, {"pic.art", name});
        Bytes got = drain(reader);
        close(reader);
        if (std::string(name) == "out.tif") {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(got == reference);
        } else {
            // WPG goes back to fill in a length: a pipe cannot, and says so (ESPIPE).
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "Error #29: Can't write image data: OUT.WPG\n");
        }
    }
}

// A reader that goes away mid-picture fails the next write with EPIPE: the
// run reports it like any failed write instead of dying by SIGPIPE with its
// messages unsaid.
TEST(FifoOutput, AReaderThatGoesAwayIsAFailedWrite) {
    SKIP_WHERE_NOT_APPLICABLE();
    TempDir d;
    // Noise, so that even PNG's output is larger than a pipe holds.
    write_file(d / "pic.art", art_plain(make_noise(1024, 1024, 7)));
    for (const char* name : {"out.tif", "out.png"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(mkfifo((d / name).c_str(), 0644), 0);
        // Not inherited: the program must not hold a reading end itself.
        int reader = open((d / name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        RunResult r;
        std::thread run([&] { r = run_guarded(d.path, {"pic.art", name}); });
        // The first bytes show that the program holds the writing end; then
        // the reader leaves with the rest unread.
        pollfd ready = {reader, POLLIN, 0};
        EXPECT_EQ(poll(&ready, 1, 60000), 1);
        close(reader);
        run.join();
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Error #32: Can't write image data: " + shown_name(name) + "\n");
        EXPECT_NE(r.out.find(" to " + shown_name(name) + "\n"), std::string::npos) << r.out;
    }
}

// The pictures of a directory are identified once per run. A picture that
// joins the directory while the run is under way, and is linked at a later
// output name, must not be written over all the same: the run is held at a
// FIFO between the output that made it list the pictures and that one.
TEST(LinkedOutputs, APictureLinkedInWhileTheRunIsUnderWayIsRefused) {
    SKIP_WHERE_NOT_APPLICABLE();
    TempDir d;
    write_file(d / "P1.ART", sample("sample_plain.art"));
    // Noise, so that its TIFF is larger than a pipe holds.
    write_file(d / "P2.ART", art_plain(make_noise(1024, 1024, 3)));
    write_file(d / "P3.ART", sample("sample_plain.art"));
    // A hard link to a file that is no picture: the first output makes the
    // run look at the directory's pictures.
    write_file(d / "DATA", std::string("no picture\n"));
    ASSERT_EQ(link((d / "DATA").c_str(), (d / "P1.TIF").c_str()), 0);
    ASSERT_EQ(mkfifo((d / "P2.TIF").c_str(), 0644), 0);
    int reader = open((d / "P2.TIF").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    RunResult r;
    std::thread run([&] { r = run_guarded(d.path, {"P*.ART", "/ft"}); });
    // Its first bytes show the run at the second output, where it waits
    // for the rest to be read.
    pollfd ready = {reader, POLLIN, 0};
    EXPECT_EQ(poll(&ready, 1, 60000), 1);
    const Bytes z = sample("sample_bare.mac");
    write_file(d / "Z.ART", z);
    EXPECT_EQ(link((d / "Z.ART").c_str(), (d / "P3.TIF").c_str()), 0);
    fcntl(reader, F_SETFL, 0);
    EXPECT_GT(drain(reader).size(), 1024u * 1024u / 8u);
    close(reader);
    run.join();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Error #8105: Output would replace a picture: P3.TIF\n");
    EXPECT_NE(r.out.find(conversions_completed(2)), std::string::npos) << r.out;
    EXPECT_TRUE(read_file(d / "Z.ART") == z);
}

// The same for standard output: a reader such as head that leaves early
// does not stop the run in the middle of a picture; the conversions go on
// and the lost messages are reported at the end.
TEST(ClosedStandardStreams, AStandardOutputWhoseReaderLeftIsReportedAtTheEnd) {
    SKIP_WHERE_NOT_APPLICABLE();
    TempDir d;
    const Bytes picture = art_plain(make_test_picture(16, 1));
    // More messages than the pipe and head's one read can hold, so that a
    // write comes after head has gone.
    constexpr int count = 2000;
    for (int i = 0; i < count; ++i) write_file(d / ("p" + std::to_string(10000 + i) + ".art"), picture);
    std::vector<std::string> argv = {
        "sh", "-c", "{ \"$0\" \"$@\" 'p*.art' /ft; echo \"$?\" >status; } | head -c 1 >/dev/null"};
    for (const std::string& word : program_command()) argv.push_back(word);
    RunResult r = run_process(argv, d.path);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(unix_line_ends(r.err), "Error #32: Can't write to standard output\n");
    EXPECT_EQ(read_text(d / "status"), "1\n");
    for (int i = 0; i < count; ++i) {
        std::string name = "p" + std::to_string(10000 + i) + ".tif";
        EXPECT_GT(read_file(d / name).size(), 0u) << name;
    }
}

TEST(ClosedStandardStreams, NeverLetMessagesIntoAConvertedPicture) {
    SKIP_WHERE_NOT_APPLICABLE();
    TempDir d;
    // Enough conversions that their messages overflow standard output's
    // buffer while an output file is open.
    const Bytes picture = art_plain(make_test_picture(16, 1));
    for (int i = 0; i < 120; ++i) write_file(d / ("p" + std::to_string(1000 + i) + ".art"), picture);
    write_file(d / "ref.art", picture);
    ASSERT_EQ(run_guarded(d.path, {"ref.art", "/ft"}).status, 0);
    const Bytes reference = read_file(d / "ref.tif");
    ASSERT_FALSE(reference.empty());
    Snapshot before = snapshot(d.path);
    std::vector<std::string> argv = {"sh", "-c", "exec \"$0\" \"$@\" 'p*.art' /ft <&- >&- 2>&-"};
    for (const std::string& word : program_command()) argv.push_back(word);
    RunResult r = run_process(argv, d.path);
    EXPECT_EQ(r.status, 0);
    for (int i = 0; i < 120; ++i) {
        std::string name = "p" + std::to_string(1000 + i) + ".tif";
        EXPECT_TRUE(read_file(d / name) == reference) << name;
    }
    expect_unchanged(d.path, before);
}

}  // namespace
