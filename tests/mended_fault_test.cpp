// Faults of the driver met on the way and mended: directory entries whose
// names hold the separators of this program's naming, an output name that
// is a FIFO, and standard streams closed at the start.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/fault_support.h"

namespace {

TEST(SeparatorNames, AMatchHoldingABackslashOrColonNeitherStopsTheRunNorRedirectsIt) {
    TempDir d;
    ASSERT_EQ(mkdir((d / "x").c_str(), 0755), 0);
    write_file(d / "x/y.art", sample("sample_packed.art"));
    write_file(d / "x\\y.art", sample("sample_plain.art"));
    write_file(d / "a:b.art", sample("sample_plain.art"));
    write_file(d / "z.art", sample("sample_plain.art"));
    Snapshot before = snapshot(d.path);
    Snapshot inside = snapshot(d / "x");
    // Such a name cannot be named as one file (it would be taken apart into a
    // directory and a file), so the search passes it by like a hidden file;
    // before, "x\y.art" was read as x/y.art and written to x/y.wpg, and the
    // file after "a:b.art" was looked for as "a:z.art", which ended the run.
    RunResult r = run_guarded(d.path, {"*.art"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, fault_banner + "First Publisher 229x101 file:\nZ.ART to Z.WPG\n"
                     "\"Natural\" picture size is 3.180W x 1.402H inches.\n" + conversions_completed(1));
    EXPECT_EQ(list_dir(d / "x"), std::vector<std::string>{"y.art"});
    expect_unchanged(d.path, before);
    expect_unchanged(d / "x", inside);
}

TEST(FifoOutput, WithoutAReaderIsRefusedInsteadOfWaitedFor) {
    TempDir d;
    write_file(d / "pic.art", sample("sample_plain.art"));
    ASSERT_EQ(mkfifo((d / "out.tif").c_str(), 0644), 0);
    Snapshot before = snapshot(d.path);
    RunResult r = run_guarded(d.path, {"pic.art", "out.tif"});
    EXPECT_EQ(r.status, 1);  // not 124: the open does not wait
    EXPECT_EQ(r.err, "Error #6: Can't use: OUT.TIF\n");
    EXPECT_EQ(r.out, fault_banner);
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

TEST(ClosedStandardStreams, NeverLetMessagesIntoAConvertedPicture) {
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
    RunResult r = run_process({"sh", "-c", "exec \"$0\" 'p*.art' /ft <&- >&- 2>&-", pixshift_binary()}, d.path);
    EXPECT_EQ(r.status, 0);
    for (int i = 0; i < 120; ++i) {
        std::string name = "p" + std::to_string(1000 + i) + ".tif";
        EXPECT_TRUE(read_file(d / name) == reference) << name;
    }
    expect_unchanged(d.path, before);
}

}  // namespace
