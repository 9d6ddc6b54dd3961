// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Names that each system treats in its own way: letters beyond ASCII, which
// must convert and show as UTF-8 on both builds, on a terminal's screen as in
// redirected bytes; names that are not UTF-8, which Node cannot open; and the
// Windows traps (the system's wildcards, which also
// match 8.3 short names and names without a dot; a trailing dot, which
// Windows drops; drive letters).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "driver/file_names.h"
#include "support/fault_support.h"
#include "support/process.h"
#include "support/program_under_test.h"

namespace {

// The sample converted under a plain name: what every run below must write.
Bytes reference_conversion(const std::string& extension) {
    TempDir plain;
    write_file(plain / "p.art", sample("sample_plain.art"));
    EXPECT_EQ(run_guarded(plain.path, {"p.art", "p." + extension}).status, 0);
    return read_file(plain / ("p." + extension));
}

const std::string umlaut_name = "B\xC3\xBC" "cher.ART";  // Bücher.ART
const std::string cyrillic_stem = "\xD0\x9A\xD0\xB0\xD1\x80\xD1\x82\xD0\xB8\xD0\xBD\xD0\xBA\xD0\xB0";  // Картинка
const std::string cyrillic_book = "\xD0\x9A\xD0\xBD\xD0\xB8\xD0\xB3\xD0\xB0";  // Книга

TEST(UnicodeNames, MatchedNamesConvertAndShowAsUtf8) {
    TempDir d;
    write_file(d / umlaut_name, sample("sample_plain.art"));
    write_file(d / (cyrillic_stem + ".art"), sample("sample_plain.art"));
    RunResult r = run_guarded(d.path, {"*.ART"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Only a-z are upper-cased in messages; the output's extension follows
    // the case of the ASCII letters of the name.
    EXPECT_NE(r.out.find("B\xC3\xBC" "CHER.ART to B\xC3\xBC" "CHER.WPG\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(cyrillic_stem + ".ART to " + cyrillic_stem + ".WPG\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(conversions_completed(2)), std::string::npos) << r.out;
    const Bytes reference = reference_conversion("wpg");
    EXPECT_TRUE(read_file(d / ("B\xC3\xBC" "cher.wpg")) == reference);
    EXPECT_TRUE(read_file(d / (cyrillic_stem + ".WPG")) == reference);
}

TEST(UnicodeNames, TypedNamesConvertAndTheCutKeepsWholeCharacters) {
    TempDir d;
    write_file(d / umlaut_name, sample("sample_plain.art"));
    RunResult typed = run_guarded(d.path, {umlaut_name, cyrillic_book + ".tif"});
    EXPECT_EQ(typed.status, 0);
    EXPECT_EQ(typed.err, "");
    EXPECT_NE(typed.out.find("B\xC3\xBC" "CHER.ART to " + cyrillic_book + ".TIF\n"), std::string::npos) << typed.out;
    EXPECT_TRUE(read_file(d / (cyrillic_book + ".tif")) == reference_conversion("tif"));

    // 30 Cyrillic letters are 60 bytes: the cut at 59 keeps 29 whole ones,
    // which name the file, and ".art" is added to them.
    std::string letters;
    for (int i = 0; i < 29; ++i) letters += "\xD0\x9A";
    write_file(d / (letters + ".art"), sample("sample_plain.art"));
    RunResult cut = run_guarded(d.path, {letters + "\xD0\x9A", "out.gif"});
    EXPECT_EQ(cut.status, 0);
    EXPECT_EQ(cut.err, "");
    EXPECT_NE(cut.out.find(letters + ".ART to OUT.GIF\n"), std::string::npos) << cut.out;
    EXPECT_TRUE(read_file(d / "out.gif") == reference_conversion("gif"));
}

TEST(UnicodeNames, QuestionMarkMatchesOneCharacter) {
    TempDir d;
    write_file(d / umlaut_name, sample("sample_plain.art"));
    write_file(d / "\xE7\x94\xBB\xE5\x83\x8F.mac", sample("sample_bare.mac"));  // 画像.mac
    struct { const char* pattern; int converted; } cases[] = {
        {"B?cher.art", 1}, {"??.mac", 1}, {"B??cher.art", 0}, {"???.mac", 0},
    };
    for (const auto& c : cases) {
        RunResult r = run_guarded(d.path, {c.pattern, "/fg"});
        EXPECT_EQ(r.status, 0) << c.pattern;
        EXPECT_EQ(r.err, "") << c.pattern;
        EXPECT_NE(r.out.find(conversions_completed(c.converted)), std::string::npos) << c.pattern << "\n" << r.out;
    }
}

// Letters beyond a-z match without regard to case on every build, by one
// table: Latin, Greek (where capital sigma stands for the final form too)
// and Cyrillic. The messages still upper-case a-z alone, and the output's
// extension follows the ASCII letters of the name found.
TEST(UnicodeNames, LettersMatchWithoutRegardToCase) {
    const std::string latin = "B\xC3\xBC" "cher";                           // Bücher
    const std::string greek = "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82";  // λόγος
    struct {
        std::string pattern;
        std::string output;  // empty when nothing matches
        std::string shown;   // the message line of the conversion
    } cases[] = {
        {"B\xC3\x9C" "CHER.ART", latin + ".wpg", "B\xC3\xBC" "CHER.ART to B\xC3\xBC" "CHER.WPG\n"},  // BÜCHER.ART
        {"*\xC3\x9C*.ART", latin + ".wpg", "B\xC3\xBC" "CHER.ART to B\xC3\xBC" "CHER.WPG\n"},        // *Ü*.ART
        {"\xCE\x9B\xCE\x8C\xCE\x93\xCE\x9F\xCE\xA3.ART", greek + ".WPG", greek + ".ART to " + greek + ".WPG\n"},  // ΛΌΓΟΣ
        {"\xD0\xBA\xD0\x90\xD0\xA0\xD0\xA2\xD0\x98\xD0\x9D\xD0\x9A\xD0\x90.art", cyrillic_stem + ".WPG",  // кАРТИНКА
         cyrillic_stem + ".ART to " + cyrillic_stem + ".WPG\n"},
        {"BUCHER.ART", "", ""},  // no letter loses its marks
    };
    for (const auto& c : cases) {
        TempDir d;
        for (const std::string& stem : {latin, greek, cyrillic_stem}) write_file(d / (stem + ".art"), sample("sample_plain.art"));
        RunResult r = run_guarded(d.path, {c.pattern});
        EXPECT_EQ(r.status, 0) << c.pattern;
        EXPECT_EQ(r.err, "") << c.pattern;
        EXPECT_NE(r.out.find(conversions_completed(c.output.empty() ? 0 : 1)), std::string::npos) << c.pattern << "\n" << r.out;
        if (c.output.empty()) continue;
        EXPECT_NE(r.out.find(c.shown), std::string::npos) << c.pattern << "\n" << r.out;
        EXPECT_TRUE(file_exists(d / c.output)) << c.output;
    }
}

// A name in Latin-1 (B\xFC is "Bü"): a Linux build opens it as listed; the
// Node build cannot give it to Node, which takes names as UTF-8 strings, and
// reports it where it would convert it. Either way it hides no other file.
TEST(NamesOutsideUtf8, HideNoOtherFileAndAreReportedWhereTheyCannotBeOpened) {
    SKIP_WHERE_NOT_APPLICABLE();
    const bool opens_them = !testing_node_build();
    TempDir d;
    write_file(d / "P.ART", sample("sample_plain.art"));
    write_file(d / "B\xFC" "cher.txt", sample("sample_plain.art"));
    for (const char* pattern : {"P.ART", "*.*"}) {
        SCOPED_TRACE(pattern);
        RunResult r = run_guarded(d.path, {pattern});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find("P.ART to P.WPG\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(conversions_completed(1)), std::string::npos) << r.out;
    }

    const std::string picture = "b\xFC" "ld.art";
    write_file(d / picture, sample("sample_plain.art"));
    RunResult all = run_guarded(d.path, {"*.art"});
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.err, opens_them ? "" : "Error #8106: Name can't be used: B\xFC" "LD.ART\n");
    EXPECT_NE(all.out.find("P.ART to P.WPG\n"), std::string::npos) << all.out;
    EXPECT_NE(all.out.find(conversions_completed(opens_them ? 2 : 1)), std::string::npos) << all.out;
    EXPECT_EQ(file_exists(d / "b\xFC" "ld.wpg"), opens_them);

    // The guard against writing over a picture through a second link knows
    // the pictures of the directory, this one too.
    ASSERT_EQ(link((d / picture).c_str(), (d / "OUT.WPG").c_str()), 0);
    const Snapshot before = snapshot(d.path);
    RunResult linked = run_guarded(d.path, {"P.ART", "OUT.WPG"});
    EXPECT_EQ(linked.status, 0);
    EXPECT_EQ(linked.err, "Error #8105: Output would replace a picture: OUT.WPG\n");
    EXPECT_NE(linked.out.find(conversions_completed(0)), std::string::npos) << linked.out;
    expect_unchanged(d.path, before);
}

// A terminal that shows what a command writes: a detached tmux session of its
// own, 120 columns wide, whose screen is read back as text.
class TerminalScreen {
public:
    explicit TerminalScreen(const std::string& dir) : socket_(dir + "/tmux.socket") {}
    ~TerminalScreen() { (void)tmux({"kill-server"}); }
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    // Runs `command` with /bin/sh in `cwd`; it must not end, or the screen goes.
    bool start(const std::string& cwd, const std::string& command) {
        return tmux({"new-session", "-d", "-x", "120", "-y", "40", "-c", cwd, command}).status == 0;
    }

    // The lines on the screen up to the last one that is not blank, once
    // `last_line` shows among them or the time is up.
    std::string wait_for(const std::string& last_line, int timeout_ms = 30000) {
        std::string text;
        for (int waited = 0; waited <= timeout_ms; waited += 100) {
            text = tmux({"capture-pane", "-p"}).out;
            text.erase(text.find_last_not_of('\n') + 1);
            text += '\n';
            if (text.find("\n" + last_line + "\n") != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return text;
    }

private:
    // In a UTF-8 locale, so that Wine writes UTF-8 to the terminal and tmux
    // reads it so.
    RunResult tmux(const std::vector<std::string>& words) const {
        std::vector<std::string> argv = {"env", "LANG=C.UTF-8", "tmux", "-S", socket_, "-f", "/dev/null"};
        argv.insert(argv.end(), words.begin(), words.end());
        return run_process(argv, ".");
    }

    std::string socket_;
};

const std::string kanji_stem = "\xE7\x94\xBB\xE5\x83\x8F";  // 画像

// The messages of a conversion of kanji_stem.art and of the run refused as
// its own output, with `line_end` ending each line.
std::string kanji_messages(const std::string& line_end, bool refused) {
    std::string text = refused ? banner_line + "\n"
                               : banner_line + "\nFirst Publisher 229x101 file:\n" + kanji_stem + ".ART to " +
                                     kanji_stem + ".TIF\n\"Natural\" picture size is 3.180W x 1.402H inches.\n";
    text += conversions_completed(refused ? 0 : 1);
    std::string lines;
    for (char c : text) lines += c == '\n' ? line_end : std::string(1, c);
    return lines;
}

TEST(UnicodeNames, ShowRightOnATerminalScreen) {
    REQUIRE_TOOL("tmux");
    TempDir d;
    write_file(d / (kanji_stem + ".art"), sample("sample_plain.art"));
    const std::string program = program_for_shell();
    const std::string input = shell_quote(kanji_stem + ".art");
    TerminalScreen terminal(d.path);
    ASSERT_TRUE(terminal.start(d.path, program + " " + input + " " + shell_quote(kanji_stem + ".tif") +
                                           "; converted=$?; " + program + " " + input + " " + input +
                                           "; echo \"statuses $converted $?\"; exec sleep 600"));
    const std::string screen = terminal.wait_for("statuses 0 0");
    EXPECT_EQ(screen, kanji_messages("\n", false) + banner_line + "\nError #8104: Output would replace input: " +
                          kanji_stem + ".ART\n" + conversions_completed(0) + "statuses 0 0\n");
    EXPECT_TRUE(read_file(d / (kanji_stem + ".tif")) == reference_conversion("tif"));
}

TEST(UnicodeNames, RedirectedMessagesAreUtf8BytesWithTheSystemsLineEnds) {
    TempDir d;
    write_file(d / (kanji_stem + ".art"), sample("sample_plain.art"));
    const std::string line_end = testing_windows_build() ? "\r\n" : "\n";
    RunResult converted = run_program_bytes({}, d.path, {kanji_stem + ".art", kanji_stem + ".tif"});
    EXPECT_EQ(converted.status, 0);
    EXPECT_EQ(converted.out, kanji_messages(line_end, false));
    EXPECT_EQ(converted.err, "");
    RunResult refused = run_program_bytes({}, d.path, {kanji_stem + ".art", kanji_stem + ".art"});
    EXPECT_EQ(refused.status, 0);
    EXPECT_EQ(refused.out, kanji_messages(line_end, true));
    EXPECT_EQ(refused.err, "Error #8104: Output would replace input: " + kanji_stem + ".ART" + line_end);
}

TEST(SystemWildcardTraps, OnlyTheProgramsOwnGlobMatches) {
    // Windows' own matching would take x.arts for *.ART (its short name is
    // X~1.ART) and NODOT for *.*; the trailing dot of a typed name would be
    // dropped by the system if the name ever reached it.
    TempDir d;
    for (const char* name : {"x.arts", "Y.ART", "NODOT"}) write_file(d / name, sample("sample_plain.art"));
    RunResult art = run_guarded(d.path, {"*.ART"});
    EXPECT_EQ(art.status, 0);
    EXPECT_EQ(art.err, "");
    EXPECT_NE(art.out.find("Y.ART to Y.WPG\n"), std::string::npos) << art.out;
    EXPECT_NE(art.out.find(conversions_completed(1)), std::string::npos) << art.out;

    TempDir e;
    for (const char* name : {"Y.ART", "NODOT"}) write_file(e / name, sample("sample_plain.art"));
    RunResult dotted = run_guarded(e.path, {"*.*", "OUT.TIF."});
    EXPECT_EQ(dotted.status, 0);
    EXPECT_EQ(dotted.err, "");
    EXPECT_NE(dotted.out.find("Y.ART to OUT.TIF.WPG\n"), std::string::npos) << dotted.out;
    EXPECT_NE(dotted.out.find(conversions_completed(1)), std::string::npos) << dotted.out;
    EXPECT_EQ(list_dir(e.path), (std::vector<std::string>{"NODOT", "OUT.TIF.WPG", "Y.ART"}));
}

TEST(SystemWildcardTraps, ListedNamesOpenTheFilesListed) {
    // Windows reads NUL, CON and AUX as devices, whatever their extension,
    // and drops a trailing space: a listed name must still reach its file.
    for (const char* trap : {"NUL.MAC", "CON.ART", "SPACE.ART ", "AUX.ART"}) {
        SCOPED_TRACE(trap);
        TempDir d;
        for (const char* name : {"A.ART", "Z.ART"}) write_file(d / name, sample("sample_plain.art"));
        const bool is_mac = file_extension(trap) == "MAC";
        write_file(d / trap, sample(is_mac ? "sample_bare.mac" : "sample_plain.art"));
        RunResult r = run_guarded(d.path, {"*.*", "/fp"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find(conversions_completed(3)), std::string::npos) << r.out;
        const std::string output = change_extension(file_node(trap), "PCX");
        EXPECT_TRUE(read_file(d / output) == read_file(d / "A.PCX") || is_mac) << output;
        EXPECT_GT(read_file(d / output).size(), 0u) << output;
    }
}

TEST(SystemWildcardTraps, AnOutputNameTheSystemTrimsNeverReplacesAPicture) {
    // Windows drops the trailing dots and spaces of a name, so "OTHER.ART. "
    // is OTHER.ART there; a Linux file system keeps the name as typed.
    const bool trims = testing_windows_build();
    for (const char* typed : {"OTHER.ART. ", "OTHER.ART.  ", "other.Art. ", "OTHER.MAC. ", "OTHER.PUB. "}) {
        SCOPED_TRACE(typed);
        TempDir d;
        write_file(d / "PIC.ART", sample("sample_plain.art"));
        for (const char* picture : {"OTHER.ART", "other.Art", "OTHER.MAC", "OTHER.PUB"})
            write_file(d / picture, sample("sample_packed.art"));
        const Snapshot before = snapshot(d.path);
        RunResult r = run_guarded(d.path, {"PIC.ART", typed});
        EXPECT_EQ(r.status, 0);
        if (trims) {
            EXPECT_EQ(r.err, "Error #8105: Output would replace a picture: " + to_upper_ascii(typed) + "\n");
            EXPECT_NE(r.out.find(conversions_completed(0)), std::string::npos) << r.out;
            EXPECT_EQ(list_dir(d.path).size(), before.files.size());
        } else {
            EXPECT_EQ(r.err, "");
            EXPECT_NE(r.out.find(conversions_completed(1)), std::string::npos) << r.out;
            EXPECT_GT(read_file(d / typed).size(), 0u);
        }
        expect_unchanged(d.path, before);
    }
}

TEST(SystemWildcardTraps, AnOutputNameTheSystemTrimsGetsTheFormatOfTheNameKept) {
    // On Windows "NEW.TIF. " is NEW.TIF, a TIFF file; a Linux file system
    // keeps the name as typed, whose extension " " names no format.
    const bool trims = testing_windows_build();
    struct { const char* typed; const char* kept; const char* extension; } cases[] = {
        {"NEW.TIF. ", "NEW.TIF", "tif"},
        {"new.gif .  ", "new.gif", "gif"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TempDir d;
        write_file(d / "PIC.ART", sample("sample_plain.art"));
        RunResult r = run_guarded(d.path, {"PIC.ART", c.typed});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find("PIC.ART to " + to_upper_ascii(c.typed) + "\n"), std::string::npos) << r.out;
        if (trims)
            EXPECT_TRUE(read_file(d / c.kept) == reference_conversion(c.extension));
        else
            EXPECT_TRUE(read_file(d / c.typed) == reference_conversion("wpg"));
        EXPECT_EQ(list_dir(d.path).size(), 2u);
    }
}

// A Unix path as Wine's drive Z: shows it, "\\" separating its components.
std::string on_drive_z(std::string path, char separator = '\\') {
    for (char& c : path)
        if (c == '/') c = separator;
    return "Z:" + path;
}

TEST(WindowsNames, EveryFormOfAPathNamesTheSameFiles) {
    if (!testing_windows_build()) GTEST_SKIP() << "drive letters: only the Windows build has them";
    TempDir d;
    write_file(d / "PIC.ART", sample("sample_plain.art"));
    // Each form names the run's folder, as the search's folder and as the
    // output's: one named after the match, one typed in full.
    struct { const char* form; std::string folder; } forms[] = {
        {"full name with its drive", on_drive_z(d.path) + "\\"},
        {"relative to the drive's current folder, which is the run's", "Z:"},
        {"verbatim", "\\\\?\\" + on_drive_z(d.path) + "\\"},
        {"device", "\\\\.\\" + on_drive_z(d.path) + "\\"},
        {"device with slashes", "//./" + on_drive_z(d.path, '/') + "/"},
        {"verbatim with slashes, which the system reads as a device", "//?/" + on_drive_z(d.path, '/') + "/"},
    };
    const Bytes wpg = reference_conversion("wpg");
    const Bytes tif = reference_conversion("tif");
    for (const auto& f : forms) {
        SCOPED_TRACE(f.form);
        const std::string input = f.folder + "PIC.ART";
        const std::string shown_folder = to_upper_ascii(f.folder);
        RunResult named = run_guarded(d.path, {f.folder + "*.ART", f.folder});
        EXPECT_EQ(named.status, 0);
        EXPECT_EQ(named.err, "");
        EXPECT_NE(named.out.find(to_upper_ascii(input) + " to " + shown_folder + "PIC.WPG\n"), std::string::npos)
            << named.out;
        EXPECT_TRUE(read_file(d / "PIC.WPG") == wpg);
        RunResult typed = run_guarded(d.path, {input, f.folder + "TYPED.TIF"});
        EXPECT_EQ(typed.status, 0);
        EXPECT_EQ(typed.err, "");
        EXPECT_NE(typed.out.find(to_upper_ascii(input) + " to " + shown_folder + "TYPED.TIF\n"), std::string::npos)
            << typed.out;
        EXPECT_TRUE(read_file(d / "TYPED.TIF") == tif);
        std::remove((d / "PIC.WPG").c_str());
        std::remove((d / "TYPED.TIF").c_str());
    }
}

}  // namespace
