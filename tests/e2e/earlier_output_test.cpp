// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Two outputs of one run that are one file under two names: on a file
// system with 8.3 short names the second match's output name can be the
// short name of the first output, and where letters match without regard
// to case PIC.PCX and pic.pcx are one file. The second must not write over
// the first.
#include <unistd.h>

#include <algorithm>

#include "support/fault_support.h"
#include "support/process.h"
#include "support/program_under_test.h"

namespace {

// A directory whose file system gives files short names and finds names
// without regard to case. Under Wine any directory does; for the Linux
// build a FAT file system is mounted, where this machine lets root do it.
struct FoldingDirectory {
    TempDir base;
    std::string path;
    std::string why_not;  // why there is none, when there is none
    bool mounted = false;

    FoldingDirectory() {
        if (testing_windows_build()) {
            path = base.path;
            return;
        }
        if (geteuid() != 0) {
            why_not = "mounting a FAT file system needs root";
            return;
        }
        if (!have_tool("mkfs.vfat")) {
            why_not = "no mkfs.vfat (dosfstools) to make a FAT file system";
            return;
        }
        RunResult r = run_shell("truncate -s 4M fat.img && mkfs.vfat fat.img >/dev/null && mkdir fat && "
                                "mount -o loop -t vfat fat.img fat",
                                base.path);
        if (r.status != 0) {
            why_not = "no FAT file system can be mounted here: " + r.err;
            return;
        }
        mounted = true;
        path = base / "fat";
    }
    ~FoldingDirectory() {
        if (mounted) run_shell("umount fat", base.path);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

TEST(EarlierOutputs, ReachedUnderAnotherNameAreNotWrittenOver) {
    SKIP_WHERE_NOT_APPLICABLE();
    const Bytes first = sample("sample_plain.art");
    const Bytes second = art_plain(make_noise(16, 2, 9));
    // What the first picture gives alone.
    Bytes reference;
    {
        TempDir alone;
        write_file(alone / "REF.ART", first);
        ASSERT_EQ(run_guarded(alone.path, {"REF.ART", "/fp"}).status, 0);
        reference = read_file(alone / "REF.PCX");
        ASSERT_FALSE(reference.empty());
    }
    struct Case {
        const char* label;
        std::string first_input, second_input, first_output, second_output;
    } cases[] = {
        // Wine's short name for PICTURE-LONG-NAME.PCX is a hash of it; a FAT
        // file system numbers its short names, and PICTUR~1.ART, made
        // first, takes the first number of the ART files.
        testing_windows_build()
            ? Case{"short name", "PICTURE-LONG-NAME.ART", "PICT~AID.ART", "PICTURE-LONG-NAME.PCX", "PICT~AID.PCX"}
            : Case{"short name", "PICTURE-LONG-NAME.ART", "PICTUR~1.ART", "PICTURE-LONG-NAME.PCX", "PICTUR~1.PCX"},
        {"letters of the other case", "PIC.ART", "pic.mac", "PIC.PCX", "pic.pcx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FoldingDirectory d;
        if (!d.why_not.empty()) GTEST_SKIP() << "no directory where two names reach one file: " << d.why_not;
        write_file(d / c.second_input, c.second_input.ends_with(".mac") ? sample("sample_bare.mac") : second);
        write_file(d / c.first_input, first);
        RunResult r = run_guarded(d.path, {"*.*", "/fp"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "Error #8108: Output would replace an earlier output: " + shown_name(c.second_output) + "\n");
        EXPECT_NE(r.out.find(conversions_completed(1)), std::string::npos) << r.out;
        EXPECT_TRUE(read_file(d / c.first_output) == reference);
        std::vector<std::string> expected = {c.first_input, c.second_input, c.first_output};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(list_dir(d.path), expected);
    }
}

}  // namespace
