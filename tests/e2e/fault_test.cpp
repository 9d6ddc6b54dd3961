// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The program run on a hostile file system: a full disk for every output
// format, directories and files it may not use, outputs that are its own
// input under another name, damaged inputs, entries that are no regular
// files, and unusual names. Every run must end with the report and status
// defined for it, never hang, and leave every input file as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "support/fault_support.h"
#include "support/format_list.h"
#include "support/process.h"
#include "support/program_under_test.h"

namespace {

// The samples under the names the runs use, one of every input kind.
struct InputFile {
    // The name decides more than the label: its extension is what patterns such as *.art match,
    // and its spelling is what the reports are expected to show.
    const char* name;
    const char* sample;
};
// The disk-full test and the unreadable-input test both loop over this table, so a row added here
// reaches both, under each output case or pattern they try.
const InputFile inputs[] = {
    {"plain.art", "sample_plain.art"}, {"packed.art", "sample_packed.art"}, {"bare.mac", "sample_bare.mac"},
    {"wrapped.mac", "sample_macbin.mac"}, {"page.pub", "sample_page.pub"},
};

// ---- A full disk ---------------------------------------------------------

struct DiskFullCase {
    std::string output;               // a link to /dev/full
    // Appended after the input and output names on the command line.
    std::vector<std::string> switches;
};

// Builds the test's suffix from output and switches, with an underscore for each character that is
// no letter or digit, since GoogleTest refuses other characters in names. For example out.tif with
// /fp becomes out_tif_fp. Two cases must not come out the same, because parameter names have to be
// unique within the suite.
std::string case_name(const DiskFullCase& c) {
    std::string name = c.output;
    for (const std::string& s : c.switches) name += s;
    // The cast matters: isalnum is undefined for a negative value, which a plain char may hold.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

// GoogleTest finds this overload by argument lookup and prints the case by its name in place of a
// dump of its members.
void PrintTo(const DiskFullCase& c, std::ostream* os) { *os << case_name(c); }

class DiskFull : public ::testing::TestWithParam<DiskFullCase> {};

TEST_P(DiskFull, EveryInputKindReportsErrno28NamingTheOutput) {
    SKIP_WHERE_NOT_APPLICABLE();
    const DiskFullCase& c = GetParam();
    ASSERT_TRUE(file_exists("/dev/full"));
    const std::string shown = shown_name(c.output);
    // Where the disk fills depends on how much the format writes before the
    // stream's buffer first goes out.
    std::vector<std::string> reports;
    // Any one of the three complete messages is accepted, for example "Error #28: Can't write
    // header: OUT.WPG". Number 28 is ENOSPC on Linux.
    for (const char* stage : {"header", "image data", "trailer"})
        reports.push_back("Error #28: Can't write " + std::string(stage) + ": " + shown + "\n");
    for (const InputFile& input : inputs) {
        SCOPED_TRACE(input.name);
        TempDir d;
        write_file(d / input.name, sample(input.sample));
        // /dev/full can be opened for writing, but writes to it fail with ENOSPC. So the run gets
        // past opening its output and fails while writing or flushing.
        ASSERT_EQ(symlink("/dev/full", (d / c.output).c_str()), 0);
        Snapshot before = snapshot(d.path);
        std::vector<std::string> args = {input.name, c.output};
        args.insert(args.end(), c.switches.begin(), c.switches.end());
        RunResult r = run_guarded(d.path, args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(std::find(reports.begin(), reports.end(), r.err), reports.end()) << r.err;
        // A failed write must end the run before the line that counts the conversions.
        EXPECT_EQ(r.out.find("completed"), std::string::npos) << r.out;
        expect_unchanged(d.path, before);
        std::vector<std::string> entries = {c.output, input.name};
        // The listing is compared in sorted order, and which name comes first depends on the
        // input: bare.mac sorts before out.wpg, plain.art after it.
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(list_dir(d.path), entries);
        // lstat looks at the link itself, where stat would follow it to the device. This catches a
        // program that removes the output name and creates a new file in its place.
        struct stat st;
        EXPECT_EQ(lstat((d / c.output).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link to /dev/full was replaced";
    }
}

// Every output format, chosen by the output name's extension, then every
// switch of the list's full-disk rows, with the option numbers that change
// what is written.
std::vector<DiskFullCase> disk_full_cases() {
    // The first loop gives each format one case without switches, so the extension alone selects
    // it. The second adds cases where a switch selects it.
    std::vector<DiskFullCase> cases;
    for (int row = FORMAT_NONE + 1; row < OUTPUT_FORMAT_COUNT; ++row)
        cases.push_back({"out." + std::string(output_formats[row].extension), {}});
    for (const ListedFormat& f : format_list()) {
        // tables is a set of bits. A row with neither full-disk bit gives no case; a row with both
        // still gives a single case, the one with /v.
        if (!(f.tables & (DISK_FULL | DISK_FULL_REVERSED))) continue;
        DiskFullCase c{"out." + std::string(f.extension), {f.switch_}};
        if (f.tables & DISK_FULL_REVERSED) c.switches.push_back("/v");
        cases.push_back(c);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, DiskFull, ::testing::ValuesIn(disk_full_cases()),
                         [](const auto& info) { return case_name(info.param); });

// ---- Permissions -----------------------------------------------------------

TEST(Permissions, AnOutputDirectoryThatCannotBeWrittenIsReportedWithErrno13) {
    SKIP_WHERE_NOT_APPLICABLE();
    REQUIRE_TOOL("setpriv");
    TempDir d;
    std::string binary = reachable_binary(d.path);
    write_file(d / "pic.art", sample("sample_plain.art"));
    ASSERT_EQ(mkdir((d / "locked").c_str(), 0555), 0);
    // mkdir's mode is reduced by the umask, chmod's is not. Under umask 077 the directory would be
    // left at 0500; this makes it readable and searchable for all, so that creating a file in it
    // is what fails.
    chmod((d / "locked").c_str(), 0555);
    write_file(d / "taken.wpg", Bytes{1, 2, 3});
    chmod((d / "taken.wpg").c_str(), 0444);
    Snapshot before = snapshot(d.path);
    // The cases reach the refused output by different routes: a typed path, a directory that takes
    // its file name from the match (pic.art gives PIC.WPG), a backslash path whose .tif gives way
    // to the .PCX of /fp, and an existing read-only file.
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"pic.art", "locked/out.wpg"}, "Error #13: Can't use: LOCKED/OUT.WPG\n"},
        {{"*.art", "locked/"}, "Error #13: Can't use: LOCKED/PIC.WPG\n"},
        {{"pic", "locked\\out.tif", "/fp"}, "Error #13: Can't use: LOCKED\\OUT.PCX\n"},
        {{"pic.art", "taken.wpg"}, "Error #13: Can't use: TAKEN.WPG\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        // Errno 13 can only appear if the mode bits apply to the process. Root overrides them and
        // would write both outputs.
        RunResult r = run_guarded(d.path, c.args, true, binary);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        // Nothing but the banner: an output that can't be opened ends the run with status 1 before
        // any conversion line or count is printed.
        EXPECT_EQ(r.out, banner_line + "\n");
        EXPECT_EQ(list_dir(d / "locked"), std::vector<std::string>{});
        expect_unchanged(d.path, before);
    }
}

TEST(Permissions, AnInputThatCannotBeReadIsReportedWithErrno13) {
    SKIP_WHERE_NOT_APPLICABLE();
    REQUIRE_TOOL("setpriv");
    for (const InputFile& input : inputs) {
        SCOPED_TRACE(input.name);
        TempDir d;
        std::string binary = reachable_binary(d.path);
        write_file(d / input.name, sample(input.sample));
        // Mode 0 blocks opening the file but not finding it, since a directory listing needs no
        // rights on the entries.
        chmod((d / input.name).c_str(), 0);
        Snapshot before = snapshot(d.path);
        const std::string shown = shown_name(input.name);
        // Typed or matched by a pattern, the file must give the same error and status 1. It must
        // not be passed over like the entries in NonRegularEntries, which end with status 0 and no
        // report.
        for (const std::string& pattern : {std::string(input.name), std::string("*.*")}) {
            RunResult r = run_guarded(d.path, {pattern}, true, binary);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "Error #13: Can't use: " + shown + "\n");
            EXPECT_EQ(r.out, banner_line + "\n");
            // reachable_binary leaves pixshift-copy in this directory, so it belongs to the
            // expected listing. It sorts after page.pub but before plain.art.
            std::vector<std::string> entries = {input.name, "pixshift-copy"};
            std::sort(entries.begin(), entries.end());
            EXPECT_EQ(list_dir(d.path), entries);
        }
        expect_unchanged(d.path, before);
    }
}

TEST(UnusableOutputs, ADirectoryOrAMissingDirectoryIsReportedWithTheSystemsNumber) {
    TempDir d;
    write_file(d / "pic.art", sample("sample_plain.art"));
    ASSERT_EQ(mkdir((d / "out.wpg").c_str(), 0755), 0);
    Snapshot before = snapshot(d.path);
    // Each system has its own number: Windows refuses a directory as access
    // denied and a path through a file as not found.
    struct Case {
        std::vector<std::string> args;
        // On Linux the numbers are EISDIR (21), ENOENT (2) and ENOTDIR (20). The choice between
        // the two texts is made at run time, by which build is under test.
        std::string err, windows_err;
    } cases[] = {
        {{"pic.art", "out.wpg"}, "Error #21: Can't use: OUT.WPG\n", "Error #13: Can't use: OUT.WPG\n"},
        {{"pic.art", "missing/out.tif"}, "Error #2: Can't use: MISSING/OUT.TIF\n",
         "Error #2: Can't use: MISSING/OUT.TIF\n"},
        {{"pic.art", "pic.art/out.tif"}, "Error #20: Can't use: PIC.ART/OUT.TIF\n",
         "Error #2: Can't use: PIC.ART/OUT.TIF\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        RunResult r = run_guarded(d.path, c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, testing_windows_build() ? c.windows_err : c.err);
        EXPECT_EQ(r.out, banner_line + "\n");
    }
    // Without a trailing slash, out.wpg is taken as the output file's name. The run must not place
    // a picture inside the directory instead.
    EXPECT_EQ(list_dir(d / "out.wpg"), std::vector<std::string>{});
    expect_unchanged(d.path, before);
}

// ---- The output is the input ----------------------------------------------

TEST(SameFile, TheSameNameIsRefusedAndTheRunGoesOn) {
    TempDir d;
    write_file(d / "a.art", sample("sample_plain.art"));
    write_file(d / "b.art", sample("sample_packed.art"));
    Snapshot before = snapshot(d.path);
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"a.art", "a.art"}, "Error #8104: Output would replace input: A.ART\n"},
        // Every match is refused in turn.
        {{"*.art", "*.art"}, "Error #8104: Output would replace input: A.ART\n"
                             "Error #8104: Output would replace input: B.ART\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        RunResult r = run_guarded(d.path, c.args);
        // A refusal is reported on the error stream but does not fail the run: the status stays 0
        // and the closing line counts no conversions.
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, banner_line + "\n" + conversions_completed(0));
        expect_unchanged(d.path, before);
        EXPECT_EQ(list_dir(d.path), (std::vector<std::string>{"a.art", "b.art"}));
    }
}

struct LinkCase {
    const char* name;
    // Has the signature of symlink, so that function goes into the table directly and only the
    // hard link needs a wrapper.
    int (*make)(const char* target, const char* link);
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class SameFileThroughALink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(SameFileThroughALink, IsRefusedAndTheNextMatchIsConverted) {
    TempDir d;
    write_file(d / "a.art", sample("sample_plain.art"));
    write_file(d / "b.art", sample("sample_plain.art"));
    write_file(d / "c.mac", sample("sample_bare.mac"));
    // a.wpg is the name the program derives for a.art by default, so writing the output would go
    // through the link into the input. The file names differ, so comparing names would not reveal
    // it.
    ASSERT_EQ(GetParam().make("a.art", (d / "a.wpg").c_str()), 0);
    ASSERT_EQ(GetParam().make("c.mac", (d / "c.tif").c_str()), 0);
    Snapshot before = snapshot(d.path);
    // A link under the output's name for the first match: refused, the second converted.
    RunResult r = run_guarded(d.path, {"*.art"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Error #8104: Output would replace input: A.WPG\n");
    EXPECT_NE(r.out.find("B.ART to B.WPG\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(conversions_completed(1)), std::string::npos) << r.out;
    Bytes converted = read_file(d / "b.wpg");
    ASSERT_GE(converted.size(), 4u);
    EXPECT_EQ(Bytes(converted.begin(), converted.begin() + 4), (Bytes{0xFF, 'W', 'P', 'C'}));
    // Through a typed output name and a forced format.
    RunResult typed = run_guarded(d.path, {"c.mac", "c.pcx", "/ft"});
    EXPECT_EQ(typed.status, 0);
    EXPECT_EQ(typed.err, "Error #8104: Output would replace input: C.TIF\n");
    EXPECT_EQ(typed.out, banner_line + "\n" + conversions_completed(0));
    before.files.erase("b.wpg");
    expect_unchanged(d.path, before);
}

int make_hard_link(const char* target, const char* link) {
    // A hard link needs the target's path, relative to the link's directory.
    std::string dir = link;
    dir = dir.substr(0, dir.rfind('/') + 1);
    // The leading :: is needed because the parameter link hides the function of that name.
    return ::link((dir + target).c_str(), link);
}

INSTANTIATE_TEST_SUITE_P(Links, SameFileThroughALink,
                         ::testing::Values(LinkCase{"hard", make_hard_link}, LinkCase{"symbolic", ::symlink}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Damaged inputs through the program ---------------------------------------

TEST(CutInputs, SampleLengthsEndWithTheDefinedReportAndStatus) {
    struct Kind {
        const char* sample;
        const char* name;
        std::size_t header;  // bytes below which the header cannot be read
        // Set for the MacPaint samples: from 2 up to 127 bytes the file is reported and skipped,
        // and the run still ends with status 0.
        bool skipped_below_128;
        bool fails_in_lines;  // an uncompressed ART file ends in a data failure
    } kinds[] = {
        {"sample_plain.art", "cut.art", 8, false, true},  {"sample_packed.art", "cut.art", 12, false, false},
        {"sample_bare.mac", "cut.mac", 2, true, false},   {"sample_macbin.mac", "cut.mac", 2, true, false},
        {"sample_page.pub", "cut.pub", 2, false, false},
    };
    for (const Kind& k : kinds) {
        Bytes full = sample(k.sample);
        const std::string shown = shown_name(k.name);
        std::string output = "CUT.WPG";
        for (std::size_t length : {0, 1, 2, 3, 5, 7, 8, 9, 11, 12, 13, 100, 127, 128, 129, 511, 512, 513, 639, 640,
                                   641, 1570, 1571, 1572, 2000, 5000, 10000}) {
            if (length > full.size()) continue;
            // Each length is used from both ends: for a 1000-byte sample, 100 gives cuts at 100
            // and 900. Length 0 gives the empty file and the whole one, so the undamaged sample is
            // covered too.
            for (std::size_t cut : {length, full.size() - (length < full.size() ? length : 0)}) {
                SCOPED_TRACE(std::string(k.sample) + " cut at " + std::to_string(cut));
                TempDir d;
                write_file(d / k.name, Bytes(full.begin(), full.begin() + static_cast<long>(cut)));
                Snapshot before = snapshot(d.path);
                RunResult r = run_guarded(d.path, {k.name});
                expect_unchanged(d.path, before);
                bool has_output = file_exists(d / "cut.wpg");
                // The order of the branches matters, as a cut can meet several conditions. The
                // bare.mac sample fails on its header at 1 byte, is skipped at 2 to 127 and
                // converts from 128. The plain ART sample fails on its header up to 7 bytes and in
                // its image data from 8 until it is complete.
                if (cut < k.header) {
                    EXPECT_EQ(r.status, 1);
                    EXPECT_EQ(r.err, "Error #8103: Can't read header of: " + shown + "\n");
                    EXPECT_EQ(r.out, banner_line + "\n");
                    EXPECT_FALSE(has_output);
                } else if (k.skipped_below_128 && cut < 128) {
                    EXPECT_EQ(r.status, 0);
                    EXPECT_EQ(r.err, "Error #8103: Can't read: " + shown + "\n");
                    EXPECT_EQ(r.out, banner_line + "\n" + conversions_completed(0));
                    EXPECT_FALSE(has_output);
                } else if (k.fails_in_lines && cut < full.size()) {
                    EXPECT_EQ(r.status, 1);
                    EXPECT_EQ(r.err, "Error #8103: Can't read image data: " + shown + "\n");
                    // The header was good, so the conversion was announced and the output begun
                    // before the data ran out. The partial output stays on disk.
                    EXPECT_NE(r.out.find(shown + " to " + output), std::string::npos) << r.out;
                    EXPECT_TRUE(has_output);
                } else {
                    // Cuts past the header in the packed ART and page samples, and from 128 bytes
                    // in the MacPaint ones, count as full conversions without any report.
                    EXPECT_EQ(r.status, 0);
                    EXPECT_EQ(r.err, "");
                    EXPECT_NE(r.out.find(conversions_completed(1)), std::string::npos) << r.out;
                    EXPECT_TRUE(has_output);
                }
            }
        }
    }
}

// ---- Entries that are no regular files --------------------------------------

TEST(NonRegularEntries, AreNeverMatchedAndNeverWaitedFor) {
    SKIP_WHERE_NOT_APPLICABLE();
    TempDir d;
    write_file(d / "real.art", sample("sample_plain.art"));
    ASSERT_EQ(mkdir((d / "dir.art").c_str(), 0755), 0);
    // Opening a FIFO for reading blocks until a writer appears, and none ever does here, so a
    // program that opened it would hang.
    ASSERT_EQ(mkfifo((d / "fifo.art").c_str(), 0644), 0);
    ASSERT_EQ(symlink("missing.art", (d / "dangling.art").c_str()), 0);
    ASSERT_EQ(symlink("dir.art", (d / "todir.art").c_str()), 0);
    ASSERT_EQ(symlink("fifo.art", (d / "tofifo.art").c_str()), 0);
    // Despite its name this one ends: it leads through todir.art to the directory. loop2.art and
    // loop3.art point at each other and can't be resolved. symlink doesn't check its target, so
    // loop3.art may be made first.
    ASSERT_EQ(symlink("todir.art", (d / "loop1.art").c_str()), 0);
    ASSERT_EQ(symlink("loop2.art", (d / "loop3.art").c_str()), 0);
    ASSERT_EQ(symlink("loop3.art", (d / "loop2.art").c_str()), 0);
    Snapshot before = snapshot(d.path);
    const std::vector<std::string> entries = list_dir(d.path);

    RunResult all = run_guarded(d.path, {"*.art"});
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.err, "");
    EXPECT_NE(all.out.find("REAL.ART to REAL.WPG\n"), std::string::npos) << all.out;
    EXPECT_NE(all.out.find(conversions_completed(1)), std::string::npos) << all.out;
    std::vector<std::string> after = entries;
    after.push_back("real.wpg");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(list_dir(d.path), after);

    // Named directly, these must behave like names that match nothing: status 0, no error, no
    // conversions. The bare dir and fifo test the search that supplies a missing extension, as pic
    // finds pic.art in the permissions test.
    for (const char* name : {"dir.art", "fifo.art", "dangling.art", "todir.art", "tofifo.art", "loop1.art",
                             "loop2.art", "dir", "fifo"}) {
        SCOPED_TRACE(name);
        RunResult one = run_guarded(d.path, {name});
        EXPECT_EQ(one.status, 0);
        EXPECT_EQ(one.err, "");
        EXPECT_EQ(one.out, banner_line + "\n" + conversions_completed(0));
    }
    EXPECT_EQ(list_dir(d.path), after);
    expect_unchanged(d.path, before);
}

// ---- Unusual names -------------------------------------------------------------

TEST(UnusualNames, BlanksNonAsciiBytesAndLongNamesConvertUnderTheirOwnNames) {
    SKIP_WHERE_NOT_APPLICABLE();
    TempDir d;
    // With .art the name has 200 characters, which Linux file systems commonly accept but which is
    // far beyond the 59 kept of a typed name.
    const std::string long_stem(196, 'l');
    // The byte FF never occurs in UTF-8, so the second name is not valid text in that encoding.
    // The expected report has its ASCII letters in capitals and the other bytes untouched.
    const std::string names[] = {"my pic.art", "bild\xC3\xA4\xFF.art", long_stem + ".art", " lead.art"};
    for (const std::string& n : names) write_file(d / n, sample("sample_plain.art"));
    Snapshot before = snapshot(d.path);

    RunResult r = run_guarded(d.path, {"*.art"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find(conversions_completed(4)), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("MY PIC.ART to MY PIC.WPG\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("BILD\xC3\xA4\xFF.ART to BILD\xC3\xA4\xFF.WPG\n"), std::string::npos) << r.out;
    std::string long_shown(196, 'L');
    EXPECT_NE(r.out.find(long_shown + ".ART to " + long_shown + ".WPG\n"), std::string::npos) << r.out;
    // The same sample converted under a plain name. The outputs must equal it byte for byte, so
    // the input's name may not leak into the picture.
    Bytes reference;
    {
        TempDir plain;
        write_file(plain / "p.art", sample("sample_plain.art"));
        ASSERT_EQ(run_guarded(plain.path, {"p.art"}).status, 0);
        reference = read_file(plain / "p.wpg");
    }
    // Guards the comparisons below, where an empty reference would be equal to an empty output.
    ASSERT_FALSE(reference.empty());
    for (const std::string& stem : {std::string("my pic"), std::string("bild\xC3\xA4\xFF"), long_stem,
                                    std::string(" lead")})
        EXPECT_TRUE(read_file(d / (stem + ".wpg")) == reference) << stem;
    expect_unchanged(d.path, before);

    // Typed names keep their blanks; a typed name is cut to 59 characters,
    // so the long one no longer names the file.
    RunResult typed = run_guarded(d.path, {"my pic.art", "out put.tif"});
    EXPECT_EQ(typed.status, 0);
    EXPECT_EQ(typed.err, "");
    EXPECT_TRUE(file_exists(d / "out put.tif"));
    // The pattern *.art found this file above. Typed, the name shrinks to 59 letters and loses its
    // extension as well, so it matches nothing and the run ends with status 0 and no conversions.
    RunResult too_long = run_guarded(d.path, {long_stem + ".art"});
    EXPECT_EQ(too_long.status, 0);
    EXPECT_EQ(too_long.out, banner_line + "\n" + conversions_completed(0));
    expect_unchanged(d.path, before);
}

}  // namespace
