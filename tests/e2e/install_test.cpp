// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Installation and the manual page: `cmake --install` under a temporary
// prefix puts a working pixshift on the PATH and its manual where man finds
// it; groff renders the page without a warning, and the page covers every
// switch of the help screen and every error report of the program.
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "support/fault_support.h"
#include "support/process.h"
#include "support/program_under_test.h"
#include "support/support.h"

namespace {

// Everything before the last slash of the binary's path, so "/b/pixshift" gives "/b"; a bare name
// gives the current directory. The install tests hand the result to cmake, so the binary must lie
// at the top of the build tree.
std::string build_directory() {
    std::string binary = pixshift_binary();
    std::size_t slash = binary.rfind('/');
    return slash == std::string::npos ? "." : binary.substr(0, slash);
}

std::string manual_source() { return source_dir() + "/man/pixshift.1"; }

// Installs the build into `prefix`; the result of the cmake run.
RunResult install_into(const std::string& prefix) {
    // The words go as separate arguments, so a prefix holding a blank arrives whole without
    // quoting. A relative build directory is resolved against the "." given last.
    return run_process({"cmake", "--install", build_directory(), "--prefix", prefix}, ".");
}

bool is_executable_file(const std::string& path) {
    struct stat st;
    // A missing path makes stat fail and the result false. The regular-file test is needed because
    // directories usually pass X_OK too, where it means permission to search.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Runs a command with the installed bin/ first on the PATH.
RunResult run_with_installed_path(const std::string& prefix, const std::string& command,
                                  const std::string& cwd) {
    // The prefix is quoted because it may hold a blank. The old PATH stays behind it so that the
    // shell and the command still find their other tools. The command itself is shell text, so it
    // may join several programs with &&.
    return run_shell("PATH=" + shell_quote(prefix + "/bin") + ":\"$PATH\"; export PATH; " + command, cwd);
}

// The page as plain text, one paragraph to a line so that no word is broken.
RunResult render_plain(const std::string& page) {
    // The -P options keep bold and underlining out of the output; the backspaces or escapes they
    // add would break up the words that the searches look for.
    return run_shell("groff -man -Tascii -P-cbou -rLL=2000n " + shell_quote(page));
}

// The text of each section, keyed by its heading (an unindented line).
std::vector<std::pair<std::string, std::string>> split_sections(const std::string& text) {
    // A vector rather than a map, so that the headings keep the page's order and can be compared
    // as a list.
    std::vector<std::pair<std::string, std::string>> sections;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // The page's header and footer lines are unindented too and are told apart by their text.
        // The version here has to follow the one in the page, or the line that carries it counts
        // as a heading.
        if (!line.empty() && line[0] != ' ' && line.find("PIXSHIFT(1)") == std::string::npos &&
            line.find("PIXSHIFT 2.1") == std::string::npos) {
            sections.push_back({line, ""});
        } else if (!sections.empty()) {
            // Blank lines land here as well, and anything before the first heading is dropped. A
            // section's text starts directly with its first line, without a newline in front.
            sections.back().second += line + "\n";
        }
    }
    return sections;
}

// An unknown heading gives empty text, so the searches that follow fail one by one and name what
// they miss.
std::string section_text(const std::vector<std::pair<std::string, std::string>>& sections,
                         const std::string& heading) {
    for (const auto& [name, text] : sections)
        if (name == heading) return text;
    return "";
}

}  // namespace

TEST(InstallTest, PutsTheProgramAndItsManualUnderAnyPrefix) {
    SKIP_WHERE_NOT_APPLICABLE();
    REQUIRE_TOOL("cmake");
    // cmake --install runs this script, so its absence is reported here in plain words before the
    // install is tried.
    ASSERT_TRUE(file_exists(build_directory() + "/cmake_install.cmake"))
        << "not a CMake build directory: " << build_directory();
    TempDir tmp;
    const std::string prefix = tmp / "pre fix";  // a blank in the prefix must not matter
    RunResult installed = install_into(prefix);
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;

    EXPECT_TRUE(is_executable_file(prefix + "/bin/pixshift"));
    const std::string page = prefix + "/share/man/man1/pixshift.1";
    ASSERT_TRUE(file_exists(page)) << "no manual installed; re-run the cmake configure step so that the "
                                      "rule for man/pixshift.1 is generated";
    EXPECT_EQ(read_file(page), read_file(manual_source()));

    TempDir work;
    RunResult found = run_with_installed_path(prefix, "command -v pixshift && pixshift --version", work.path);
    EXPECT_EQ(found.status, 0) << found.err;
    // The shell's own answer to where it found pixshift shows that the installed copy ran, not
    // another one further along the PATH.
    EXPECT_EQ(found.out, prefix + "/bin/pixshift\n" + banner_line);

    // The installed program converts, found by its name alone.
    Bitmap picture = make_test_picture(37, 23);
    ASSERT_TRUE(write_file(work / "PIC.ART", art_plain(picture)));
    RunResult run = run_with_installed_path(prefix, "pixshift PIC", work.path);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("PIC.ART to PIC.WPG\n"), std::string::npos) << run.out;
    // Asked for only here, so that the checks above are made even where gm is absent. The picture
    // is 37 pixels wide, which leaves 3 padding bits in its fifth byte that must not show up in
    // the decoded width.
    REQUIRE_TOOL("gm");
    Bitmap decoded;
    std::string why;
    ASSERT_TRUE(decode_with("gm convert WPG:{} pbm:-", work / "PIC.WPG", decoded, &why)) << why;
    EXPECT_EQ(decoded, picture) << describe_difference(picture, decoded);
}

TEST(InstallTest, PutsTheThumbnailerAndTheDesktopFilesUnderAnyPrefix) {
    SKIP_WHERE_NOT_APPLICABLE();
    REQUIRE_TOOL("cmake");
    TempDir tmp;
    const std::string prefix = tmp / "pre fix";
    RunResult installed = install_into(prefix);
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
    EXPECT_TRUE(is_executable_file(prefix + "/bin/pixshift-thumbnailer"));
    for (const char* file : {"man/man1/pixshift-thumbnailer.1", "mime/packages/pixshift.xml",
                             "thumbnailers/pixshift.thumbnailer", "file/pixshift"}) {
        SCOPED_TRACE(file);
        // rfind from position 0 tests for a leading "man/". The manual's source lies directly in
        // man/, without the man1 level of its installed path; the other files have the same
        // relative path under share/ in both places.
        const std::string source = std::string(file).rfind("man/", 0) == 0
                                       ? source_dir() + "/man/pixshift-thumbnailer.1"
                                       : source_dir() + "/share/" + file;
        ASSERT_TRUE(file_exists(prefix + "/share/" + file));
        EXPECT_EQ(read_file(prefix + "/share/" + file), read_file(source));
    }
    TempDir work;
    ASSERT_TRUE(write_file(work / "page.pub", sample("sample_page.pub")));
    RunResult run = run_with_installed_path(prefix, "pixshift-thumbnailer -s 1024 page.pub page.png", work.path);
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run_pixshift(work.path, {"page.pub", "fn.png", "/fn"}).status, 0);
    // The thumbnailer and the main program's /fn must give identical bytes for this page, so a
    // change to the PNG output of just one of them fails here.
    EXPECT_TRUE(read_file(work / "page.png") == read_file(work / "fn.png"));
}

TEST(InstallTest, ManFindsAndRendersTheInstalledPage) {
    SKIP_WHERE_NOT_APPLICABLE();
    REQUIRE_TOOL("cmake");
    REQUIRE_TOOL("man");
    TempDir tmp;
    const std::string prefix = tmp / "usr";
    RunResult installed = install_into(prefix);
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
    // MANPATH replaces the usual search path, so a page already on the system cannot answer
    // instead. The fixed width keeps the layout independent of the terminal, and cat keeps a pager
    // from waiting for keys.
    const std::string env = "MANPATH=" + shell_quote(prefix + "/share/man") + " MANWIDTH=80 MANPAGER=cat ";

    RunResult where = run_shell(env + "man -w pixshift");
    EXPECT_EQ(where.status, 0) << where.err;
    EXPECT_EQ(where.out, prefix + "/share/man/man1/pixshift.1\n");

    RunResult shown = run_shell(env + "man pixshift");
    EXPECT_EQ(shown.status, 0) << shown.err;
    // man may spread blanks to justify a line, hence " +" between the words. The synopsis below is
    // matched literally, with its indent of seven blanks.
    EXPECT_TRUE(std::regex_search(shown.out, std::regex("\nNAME\n +pixshift +- +convert +PFS: +First")))
        << shown.out.substr(0, 400);
    EXPECT_NE(shown.out.find("\nSYNOPSIS\n       pixshift fname1 [fname2] [options] ...\n"), std::string::npos);
    EXPECT_EQ(shown.err.find("warning"), std::string::npos) << shown.err;
}

TEST(ManualPageTest, GroffFindsNothingToWarnAbout) {
    REQUIRE_TOOL("groff");
    // The default device, the terminal devices man uses, and plain ASCII;
    // both programs' pages.
    for (const std::string& page : {manual_source(), source_dir() + "/man/pixshift-thumbnailer.1"})
        for (const char* device : {"", "-Tutf8", "-Tascii"}) {
            SCOPED_TRACE(page + (*device ? " " : " default device") + device);
            RunResult r = run_shell(std::string("groff -ww -z -man ") + device + " " + shell_quote(page));
            EXPECT_EQ(r.status, 0);
            // Warnings leave groff's exit status at 0, so the empty error output is the real
            // check; -z drops the rendered page.
            EXPECT_EQ(r.err, "");
        }
}

TEST(ManualPageTest, CoversEverySwitchOfTheHelpScreenAndEveryErrorReport) {
    REQUIRE_TOOL("groff");
    RunResult rendered = render_plain(manual_source());
    ASSERT_EQ(rendered.status, 0) << rendered.err;
    auto sections = split_sections(rendered.out);

    std::vector<std::string> headings;
    for (const auto& section : sections) headings.push_back(section.first);
    const std::vector<std::string> expected_headings = {
        "NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "OUTPUT NAMING", "EXIT STATUS",
        "DIAGNOSTICS", "EXAMPLES", "NOTES", "WINDOWS", "SEE ALSO", "LICENCE",
    };
    // The whole list is compared, so a section added, renamed or moved in the page must be changed
    // here too.
    EXPECT_EQ(headings, expected_headings);

    const std::string options = section_text(sections, "OPTIONS");
    for (const char* form : {"/xN", "/yN", "/v", "/fL[N]", "/ft-1", "/ft", "/fr1", "--help", "/?", "--version"})
        EXPECT_NE(options.find(form), std::string::npos) << "OPTIONS lacks " << form;
    // Every /f letter the help screen offers has its entry in the letter list.
    for (const char* entry : help_lines) {
        std::cmatch m;
        if (!std::regex_search(entry, m, std::regex("^ +/f([a-z])"))) continue;
        // A help line starting with "  /fg" would capture "g" and require an OPTIONS line made of
        // blanks, "g", at least two blanks and some text. The leading newline ties the letter to
        // the start of a line; help lines of another form are passed over.
        std::regex listed("\n +" + m[1].str() + " {2,}\\S");
        EXPECT_TRUE(std::regex_search(options, listed)) << "no entry for the letter " << m[1].str();
    }

    const std::string diagnostics = section_text(sections, "DIAGNOSTICS");
    // These are fixed beginnings, since a file name or switch follows many of them. They can be
    // searched for as whole strings because render_plain does not wrap paragraphs.
    for (const char* report : {"Error #8100: Unknown switch: ", "Can't use: ", "Can't read header of: ",
                               "Can't read: ", "Can't seek to image: ",
                               "Error #8101: Not enough memory available!", "Can't write header: ",
                               "Can't read image data: ", "Can't write image data: ",
                               "Can't write trailer: ", "Error #8104: Output would replace input: ",
                               "Error #8105: Output would replace a picture: ",
                               "Error #8106: Name can't be used: ", "Can't search: ",
                               "Can't write to standard output"})
        EXPECT_NE(diagnostics.find(report), std::string::npos) << "DIAGNOSTICS lacks " << report;
    // Checked apart from the texts because 8102, 8103 and 8107 occur in none of the strings above.
    for (const char* number : {"8100", "8101", "8102", "8103", "8104", "8105", "8106", "8107"})
        EXPECT_NE(diagnostics.find(number), std::string::npos) << "DIAGNOSTICS lacks " << number;
}
