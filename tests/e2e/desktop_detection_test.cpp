// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The desktop knows the pictures by name and content: the MIME description
// compiled with shared-mime-info's own database into a private data folder
// (as the package's trigger compiles them into /usr/share/mime), asked
// through gio and xdg-mime; and the file(1) rules, which match the samples
// and no file of the system's /usr tree.
#include <sstream>

#include "support/fault_support.h"
#include "support/process.h"

namespace {

const std::string SYSTEM_DATABASE = "/usr/share/mime/packages/freedesktop.org.xml";

std::string mime_description() { return source_dir() + "/share/mime/packages/pixshift.xml"; }
std::string file_rules() { return source_dir() + "/share/file/pixshift"; }

// The inputs: the samples under their names and without an extension, an
// MS Publisher document (an OLE file), and other files named *.pub.
struct Detected {
    std::string name;
    Bytes data;
    const char* mime_type;    // gio info and xdg-mime query filetype
    const char* file_type;    // file --mime-type with the rules
};

std::vector<Detected> detection_table() {
    const Bytes ole = hex_bytes("D0 CF 11 E0 A1 B1 1A E1") + repeated(4088, 0);
    const std::string key = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIOMqqnkVzrm0SdG6UOoqKLsabgH5C9okWi0dh2l9GKJl a@b\n";
    return {
        {"sample_plain.art", sample("sample_plain.art"), "image/x-first-publisher-art", "application/octet-stream"},
        {"sample_packed.art", sample("sample_packed.art"), "image/x-first-publisher-art", "image/x-first-publisher-art"},
        {"sample_bare.mac", sample("sample_bare.mac"), "image/x-macpaint", "application/octet-stream"},
        {"sample_macbin.mac", sample("sample_macbin.mac"), "image/x-macpaint", "application/octet-stream"},
        {"sample_page.pub", sample("sample_page.pub"), "application/x-first-publisher-page",
         "application/x-first-publisher-page"},
        {"PLAIN", sample("sample_plain.art"), "application/octet-stream", "application/octet-stream"},
        {"PACKED", sample("sample_packed.art"), "image/x-first-publisher-art", "image/x-first-publisher-art"},
        {"BARE", sample("sample_bare.mac"), "application/octet-stream", "application/octet-stream"},
        {"MACBIN", sample("sample_macbin.mac"), "image/x-macpaint", "application/octet-stream"},
        {"PAGE", sample("sample_page.pub"), "application/x-first-publisher-page", "application/x-first-publisher-page"},
        {"office.pub", ole, "application/vnd.ms-publisher", "application/x-ole-storage"},
        {"id_ed25519.pub", Bytes(key.begin(), key.end()), "application/vnd.ms-publisher", "text/plain"},
    };
}

class Detection : public ::testing::Test {
protected:
    TempDir data, files;
    void SetUp() override {
        for (const Detected& d : detection_table()) ASSERT_TRUE(write_file(files / d.name, d.data));
    }
    // Compiles the system's description and this one into data/mime.
    void compile_database() {
        RunResult r = run_shell("mkdir -p " + shell_quote(data / "mime/packages") + " && cp " +
                                shell_quote(SYSTEM_DATABASE) + " " + shell_quote(mime_description()) + " " +
                                shell_quote(data / "mime/packages/") + " && update-mime-database " +
                                shell_quote(data / "mime"));
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // The shell words that make the desktop look only at the private folder.
    std::string private_desktop() const {
        return "XDG_DATA_DIRS=" + shell_quote(data.path) + " XDG_DATA_HOME=" + shell_quote(data / "home") +
               " XDG_CURRENT_DESKTOP=GNOME ";
    }
};

std::string first_line(std::string text) { return text.substr(0, text.find('\n')); }

TEST_F(Detection, GioAndXdgMimeKnowThePicturesByNameAndContentAndMsPublisherStaysItself) {
    REQUIRE_TOOL("update-mime-database");
    REQUIRE_TOOL("gio");
    REQUIRE_TOOL("xdg-mime");
    compile_database();
    for (const Detected& d : detection_table()) {
        SCOPED_TRACE(d.name);
        const std::string path = shell_quote(files / d.name);
        RunResult gio = run_shell(private_desktop() + "gio info -a standard::content-type " + path);
        ASSERT_EQ(gio.status, 0) << gio.err;
        EXPECT_NE(gio.out.find("standard::content-type: " + std::string(d.mime_type) + "\n"), std::string::npos)
            << gio.out;
        RunResult xdg = run_shell(private_desktop() + "xdg-mime query filetype " + path);
        EXPECT_EQ(xdg.status, 0) << xdg.err;
        EXPECT_EQ(first_line(xdg.out), d.mime_type);
    }
}

TEST_F(Detection, TheThumbnailerEntryNamesEveryTypeOfTheDescription) {
    const std::string entry = read_text(source_dir() + "/share/thumbnailers/pixshift.thumbnailer");
    const std::string description = read_text(mime_description());
    EXPECT_NE(entry.find("\nTryExec=pixshift-thumbnailer\n"), std::string::npos);
    EXPECT_NE(entry.find("\nExec=pixshift-thumbnailer -s %s %i %o\n"), std::string::npos);
    for (const char* type : {"image/x-first-publisher-art", "application/x-first-publisher-page", "image/x-macpaint"}) {
        EXPECT_NE(description.find("<mime-type type=\"" + std::string(type) + "\">"), std::string::npos) << type;
        EXPECT_NE(entry.find(std::string(type) + ";"), std::string::npos) << type;
    }
}

TEST_F(Detection, FileWithTheRulesNamesPackedArtAndPagesWithSizesAndDensities) {
    REQUIRE_TOOL("file");
    const std::string rules = shell_quote(file_rules()) + ":/usr/share/misc/magic ";
    for (const Detected& d : detection_table()) {
        SCOPED_TRACE(d.name);
        RunResult r = run_shell("file -b --mime-type -m " + rules + shell_quote(files / d.name));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string(d.file_type) + "\n");
    }
    RunResult packed = run_shell("file -b -m " + rules + shell_quote(files / "PACKED"));
    EXPECT_EQ(packed.out, "PFS: First Publisher ART clip art, run-length packed, 300 x 120, 150 x 150 dpi\n");
    RunResult page = run_shell("file -b -m " + rules + shell_quote(files / "PAGE"));
    EXPECT_EQ(page.out, "PFS: First Publisher page, picture 576 x 720, 72 x 72 dpi\n");
    // A page's picture begins at 1571: a shorter file is none.
    Bytes cut = sample("sample_page.pub");
    cut.resize(1570);
    ASSERT_TRUE(write_file(files / "cut", cut));
    EXPECT_EQ(run_shell("file -b --mime-type -m " + rules + shell_quote(files / "cut")).out,
              "application/octet-stream\n");
}

TEST_F(Detection, TheFileRulesMatchNoFileOfTheSystemsUsrTree) {
    REQUIRE_TOOL("file");
    // The rules alone over every regular file of /usr, each name and type
    // apart by a tab: how many files were looked at, and the names of those
    // given one of the rules' types.
    const std::string list = shell_quote(files / "usr.txt");
    const std::string matches = "awk -F '\t' '$2 ~ /x-first-publisher-/' " + list;
    RunResult r = run_shell("find /usr -xdev -type f -print0 | xargs -0 -n 2000 -P 4 file -N -F \"$(printf '\\t')\" -m " +
                            shell_quote(file_rules()) + " --mime-type 2>/dev/null > " + list + "; wc -l < " + list +
                            "; " + matches + " | wc -l");
    std::istringstream counts(r.out);
    long looked_at = 0, matched = -1;
    counts >> looked_at >> matched;
    EXPECT_GT(looked_at, 10000);
    EXPECT_EQ(matched, 0) << run_shell(matches).out;
}

}  // namespace
