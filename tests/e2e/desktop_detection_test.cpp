// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The desktop knows the pictures by name and content: the MIME description
// compiled with shared-mime-info's own database into a private data folder
// (as the package's trigger compiles them into /usr/share/mime), asked
// through gio, xdg-mime and perl's mimetype; and the file(1) rules, which
// match the samples and no file of the system's /usr tree. Both hold to the
// thumbnailer's recogniser: a file is one of the pictures to them exactly
// when the thumbnailer takes it, by its name and by its content alone.
#include <cmath>
#include <random>
#include <sstream>

#include "support/fault_support.h"
#include "support/fixtures.h"
#include "support/process.h"
#include "support/program_under_test.h"

namespace {

const std::string SYSTEM_DATABASE = "/usr/share/mime/packages/freedesktop.org.xml";
const std::string ART = "image/x-first-publisher-art", PAGE = "application/x-first-publisher-page",
                  MACPAINT = "image/x-macpaint", UNKNOWN = "application/octet-stream";
const char* const NOT_A_PICTURE = "not an ART, MAC or PUB picture";
constexpr int RECORDINGS = 1000;

std::string mime_description() { return source_dir() + "/share/mime/packages/pixshift.xml"; }
std::string file_rules() { return source_dir() + "/share/file/pixshift"; }
bool is_picture_type(const std::string& type) { return type == ART || type == PAGE || type == MACPAINT; }

// The inputs, each also copied to "content" (a name no glob matches).
struct Detected {
    std::string name;
    Bytes data;
    std::string mime_type;     // gio info and xdg-mime query filetype
    std::string content_type;  // gio info of the copy, and file --mime-type with the rules;
                               // empty: a type of neither's choice but none of the pictures'
    std::string perl_type;     // perl's mimetype, where it differs from mime_type
};

// PNG and JPEG files as their writers begin them; the database and file
// tell both by these first bytes.
const Bytes PNG_START = hex_bytes("89 50 4E 47 0D 0A 1A 0A 00 00 00 0D 49 48 44 52 00 00 00 10 00 00 00 10 01 00 00 00 00");
const Bytes JPEG_START = hex_bytes("FF D8 FF E0 00 10 4A 46 49 46 00 01 01 00 00 01 00 01 00 00");

std::vector<Detected> detection_table() {
    const Bytes ole = hex_bytes("D0 CF 11 E0 A1 B1 1A E1") + repeated(4088, 0);
    const std::string key = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIOMqqnkVzrm0SdG6UOoqKLsabgH5C9okWi0dh2l9GKJl a@b\n";
    const std::string macro = "; keyboard macros\n.macro greet\n  echo hello\n.endm\n";
    const Bitmap picture = make_test_picture(200, 120);
    std::vector<Detected> table = {
        {"sample_plain.art", sample("sample_plain.art"), ART, UNKNOWN, ""},
        {"sample_packed.art", sample("sample_packed.art"), ART, ART, ""},
        {"sample_bare.mac", sample("sample_bare.mac"), MACPAINT, UNKNOWN, ""},
        {"sample_macbin.mac", sample("sample_macbin.mac"), MACPAINT, MACPAINT, ""},
        {"sample_page.pub", sample("sample_page.pub"), PAGE, PAGE, ""},
        {"bare.pntg", macpaint(picture, false), MACPAINT, UNKNOWN, ""},
        {"MACBINARY.PNTG", macpaint(picture, true), MACPAINT, MACPAINT, ""},
        {"densities 32.art", art_packed(picture, 32, 32), ART, ART, ""},
        {"densities 2047 x 72.art", art_packed(picture, 2047, 72), ART, ART, ""},
        // Packed ART outside the densities content tells: the name decides.
        {"densities 0.art", art_packed(picture, 0, 0), ART, UNKNOWN, ""},
        {"densities 31.art", art_packed(picture, 31, 300), ART, UNKNOWN, ""},
        {"densities 2048.art", art_packed(picture, 300, 2048), ART, UNKNOWN, ""},
        {"office.pub", ole, "application/vnd.ms-publisher", "application/x-ole-storage", ""},
        {"id_ed25519.pub", Bytes(key.begin(), key.end()), "application/vnd.ms-publisher", "text/plain", ""},
        // Other content under the pictures' names keeps its type where the
        // globs are shared; perl's mimetype goes by the one heavier glob.
        {"photo.art", JPEG_START + repeated(200, 0), "image/jpeg", "image/jpeg", ART},
        {"drawing.art", PNG_START + repeated(200, 0), "image/png", "image/png", ART},
        {"macros.mac", Bytes(macro.begin(), macro.end()), "text/plain", "text/plain", MACPAINT},
    };
    // Plain clips of every shape, which only their name tells (and whose
    // first bytes other types' magic may take: 00 00 01 00 is an icon's).
    for (int i = 0; i < 24; ++i) {
        const int width = 1 + i * 37 % 400, height = 1 + i * 53 % 300;
        const Bitmap clip = i % 2 ? make_noise(width, height, static_cast<std::uint32_t>(i)) : make_test_picture(width, height);
        table.push_back({"clip" + std::to_string(i) + ".art", art_plain(clip), ART, "", ""});
    }
    return table;
}

// Headerless 16-bit little-endian sound of a quiet room: silence with
// dither, or white or brown noise from far below to a little above the
// dither's level, with a small offset, of 0.05 to 1 second at the usual
// rates, mono or stereo.
Bytes quiet_recording(std::mt19937& random) {
    const int rates[] = {8000, 11025, 16000, 22050, 44100, 48000};
    const int rate = rates[std::uniform_int_distribution<int>(0, 5)(random)];
    const int channels = std::uniform_int_distribution<int>(1, 2)(random);
    const double seconds = std::uniform_real_distribution<double>(0.05, 1.0)(random);
    const int kind = std::uniform_int_distribution<int>(0, 2)(random);
    const double level = std::pow(10.0, std::uniform_real_distribution<double>(-100.0, -50.0)(random) / 20) * 32768;
    const double offset = std::uniform_int_distribution<int>(-2, 2)(random);
    std::normal_distribution<double> gauss(0.0, 1.0);
    std::uniform_real_distribution<double> dither(-1.0, 1.0);
    const long samples = static_cast<long>(seconds * rate) * channels;
    Bytes sound;
    sound.reserve(static_cast<std::size_t>(samples) * 2);
    double brown = 0;
    for (long i = 0; i < samples; ++i) {
        double v = offset + dither(random) + dither(random);
        if (kind == 1) v += level * gauss(random);
        if (kind == 2) v += (brown = 0.98 * brown + 0.2 * level * gauss(random));
        const auto sample = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v)));
        sound.push_back(static_cast<std::uint8_t>(sample & 0xFF));
        sound.push_back(static_cast<std::uint8_t>(sample >> 8));
    }
    return sound;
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

// The type that gio info printed.
std::string content_type_in(const std::string& gio_output) {
    const std::string key = "standard::content-type: ";
    const std::size_t at = gio_output.find(key);
    return at == std::string::npos ? std::string() : first_line(gio_output.substr(at + key.size()));
}

// Whether the thumbnailer's recogniser takes `path` for a picture (a
// damaged one included).
bool recognised(const std::string& path) {
    RunResult r = run_process({thumbnailer(), "-s", "16", path, path + ".png"}, "/", "");
    std::remove((path + ".png").c_str());
    return r.err.find(NOT_A_PICTURE) == std::string::npos;
}

TEST_F(Detection, TheDatabaseAndFileTypeAFileAsTheThumbnailerTakesItByNameAndByContent) {
    REQUIRE_TOOL("update-mime-database");
    REQUIRE_TOOL("gio");
    REQUIRE_TOOL("xdg-mime");
    REQUIRE_TOOL("mimetype");
    REQUIRE_TOOL("file");
    compile_database();
    const std::string rules = shell_quote(file_rules()) + ":/usr/share/misc/magic ";
    for (const Detected& d : detection_table()) {
        SCOPED_TRACE(d.name);
        const std::string path = shell_quote(files / d.name), content = files / "content";
        ASSERT_TRUE(write_file(content, d.data));
        RunResult gio = run_shell(private_desktop() + "gio info -a standard::content-type " + path);
        ASSERT_EQ(gio.status, 0) << gio.err;
        EXPECT_EQ(content_type_in(gio.out), d.mime_type) << gio.out;
        RunResult xdg = run_shell(private_desktop() + "xdg-mime query filetype " + path);
        EXPECT_EQ(xdg.status, 0) << xdg.err;
        EXPECT_EQ(first_line(xdg.out), d.mime_type);
        // What xdg-mime asks outside GNOME, KDE and Xfce.
        RunResult perl = run_shell(private_desktop() + "mimetype -b " + path);
        EXPECT_EQ(first_line(perl.out), d.perl_type.empty() ? d.mime_type : d.perl_type);
        const std::string by_gio = content_type_in(
            run_shell(private_desktop() + "gio info -a standard::content-type " + shell_quote(content)).out);
        RunResult file = run_shell("file -b --mime-type -m " + rules + path);
        EXPECT_EQ(file.status, 0) << file.err;
        const std::string by_file = first_line(file.out);
        if (d.content_type.empty()) {
            EXPECT_FALSE(is_picture_type(by_gio)) << by_gio;
            EXPECT_FALSE(is_picture_type(by_file)) << by_file;
        } else {
            EXPECT_EQ(by_gio, d.content_type);
            EXPECT_EQ(by_file, d.content_type);
        }
        EXPECT_EQ(recognised(files / d.name), is_picture_type(d.mime_type)) << "under its name";
        EXPECT_EQ(recognised(content), is_picture_type(by_gio)) << "by content alone";
    }
}

TEST_F(Detection, QuietSoundIsNoPictureToTheThumbnailerTheDatabaseOrFile) {
    REQUIRE_TOOL("update-mime-database");
    REQUIRE_TOOL("gio");
    REQUIRE_TOOL("file");
    compile_database();
    const std::string sound = files / "sound";
    ASSERT_EQ(run_shell("mkdir " + shell_quote(sound)).status, 0);
    std::mt19937 random(2027);
    char name[16];
    for (int i = 0; i < RECORDINGS; ++i) {
        std::snprintf(name, sizeof name, "rec%04d", i);
        ASSERT_TRUE(write_file(sound + "/" + name, quiet_recording(random)));
    }
    // The names each one takes for packed ART, a line each.
    const std::string in_sound = "cd " + shell_quote(sound) + " && ";
    RunResult thumbnailer_names = run_shell(
        in_sound + "for f in *; do " + shell_quote(thumbnailer()) + " -s 16 \"$f\" ../t.png 2>&1 | grep -q '" +
        NOT_A_PICTURE + "' || echo \"$f\"; rm -f ../t.png; done");
    RunResult database_names = run_shell(in_sound + private_desktop() +
                                         "gio info -a standard::content-type * | awk '/^uri: /{n=$2; sub(/.*\\//, \"\", n)} "
                                         "/content-type: image\\/x-first-publisher-art$/{print n}'");
    RunResult file_names = run_shell(in_sound + "file -N -F ' ' --mime-type -m " + shell_quote(file_rules()) +
                                     ":/usr/share/misc/magic * | awk '$2 ~ /x-first-publisher-art/{print $1}'");
    ASSERT_EQ(database_names.status, 0) << database_names.err;
    ASSERT_EQ(file_names.status, 0) << file_names.err;
    EXPECT_EQ(thumbnailer_names.out, "");
    EXPECT_EQ(database_names.out, "");
    EXPECT_EQ(file_names.out, "");
    EXPECT_EQ(thumbnailer_names.out, database_names.out);
    EXPECT_EQ(thumbnailer_names.out, file_names.out);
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
    RunResult packed = run_shell("file -b -m " + rules + shell_quote(files / "sample_packed.art"));
    EXPECT_EQ(packed.out, "PFS: First Publisher ART clip art, run-length packed, 300 x 120, 150 x 150 dpi\n");
    RunResult page = run_shell("file -b -m " + rules + shell_quote(files / "sample_page.pub"));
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
    const std::string matches = "awk -F '\t' '$2 ~ /x-first-publisher-|x-macpaint/' " + list;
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
