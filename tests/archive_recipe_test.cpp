// The README's recipes for large archives, run exactly as printed there over
// a small tree of ART files: every picture must come out beside its input and
// decode to its own pixels, and a failing directory must be reported.
#include <algorithm>
#include <string>
#include <vector>

#include "support/support.h"

namespace {

// The first shell block of the README's archive section whose text holds
// `marker`; empty when there is none.
std::string readme_recipe(const std::string& marker) {
    std::string readme = read_text(source_dir() + "/README.md");
    std::size_t at = readme.find("\n## Converting large archives\n");
    if (at == std::string::npos) return "";
    std::size_t section_end = readme.find("\n## ", at + 1);
    const std::string fence = "```sh\n";
    while ((at = readme.find(fence, at)) != std::string::npos && at < section_end) {
        std::size_t start = at + fence.size();
        std::size_t end = readme.find("\n```", start);
        if (end == std::string::npos) return "";
        std::string block = readme.substr(start, end - start + 1);
        if (block.find(marker) != std::string::npos) return block;
        at = end;
    }
    return "";
}

std::string program_directory() {
    std::string binary = pixshift_binary();
    return binary.substr(0, binary.rfind('/'));
}

// Runs a recipe in `cwd` with the built pixshift on the PATH.
RunResult run_recipe(const std::string& recipe, const std::string& cwd) {
    return run_shell("PATH=" + shell_quote(program_directory()) + ":\"$PATH\"; export PATH\n" + recipe, cwd);
}

struct TreePicture {
    std::string input;   // below the tree's root
    std::string output;  // the name the run gives it
    Bitmap picture;
};

// A small archive: nested and blank-holding directory names, a path longer
// than a typed name may be, lower-case and mixed-case names, an empty
// directory and one without pictures.
std::vector<TreePicture> archive_pictures() {
    const std::string long_directory = "a/a_directory_whose_path_is_longer_than_any_typed_name/deeper";
    return {
        {"TOP.ART", "TOP.WPG", make_test_picture(41, 17)},
        {"a/PIC1.ART", "a/PIC1.WPG", make_noise(37, 23, 1)},
        {"a/PIC2.ART", "a/PIC2.WPG", make_noise(64, 9, 2)},
        {"a/deep/er/pic.art", "a/deep/er/pic.wpg", make_test_picture(17, 30)},
        {"b c/Mixed.Art", "b c/Mixed.wpg", make_noise(9, 5, 3)},
        {long_directory + "/LONG.ART", long_directory + "/LONG.WPG", make_test_picture(100, 50)},
    };
}

bool make_tree(const std::string& root, const std::vector<TreePicture>& pictures) {
    std::string dirs = "mkdir -p " + shell_quote(root + "/empty") + " " + shell_quote(root + "/docs");
    for (const auto& p : pictures) {
        std::string dir = p.input.substr(0, p.input.rfind('/') == std::string::npos ? 0 : p.input.rfind('/'));
        dirs += " " + shell_quote(root + "/" + dir);
    }
    if (run_shell(dirs).status != 0) return false;
    if (!write_file(root + "/docs/README.TXT", std::string("not a picture\n"))) return false;
    for (const auto& p : pictures)
        if (!write_file(root + "/" + p.input, art_plain(p.picture))) return false;
    return true;
}

// Every file below `root`, as paths relative to it, sorted.
std::vector<std::string> tree_files(const std::string& root) {
    RunResult r = run_shell("find . -type f | sed 's|^\\./||' | LC_ALL=C sort", root);
    std::vector<std::string> files;
    std::size_t start = 0;
    for (std::size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1)
        files.push_back(r.out.substr(start, end - start));
    return files;
}

void expect_converted_tree(const std::string& root, const std::vector<TreePicture>& pictures,
                           std::vector<std::string> other_files) {
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.output);
        Bitmap decoded;
        std::string why;
        ASSERT_TRUE(decode_with("gm convert WPG:{} pbm:-", root + "/" + p.output, decoded, &why)) << why;
        EXPECT_EQ(decoded, p.picture) << describe_difference(p.picture, decoded);
        other_files.push_back(p.input);
        other_files.push_back(p.output);
    }
    // Nothing else was written anywhere in the tree.
    std::sort(other_files.begin(), other_files.end());
    EXPECT_EQ(tree_files(root), other_files);
}

}  // namespace

TEST(ArchiveRecipeTest, XargsRecipeConvertsEveryDirectory) {
    REQUIRE_TOOL("gm");
    const std::string recipe = readme_recipe("xargs");
    ASSERT_NE(recipe.find("find archive "), std::string::npos) << "recipe not found: " << recipe;
    TempDir tmp;
    const auto pictures = archive_pictures();
    ASSERT_TRUE(make_tree(tmp / "archive", pictures));

    RunResult r = run_recipe(recipe, tmp.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    expect_converted_tree(tmp / "archive", pictures, {"docs/README.TXT"});
}

TEST(ArchiveRecipeTest, XargsRecipeNamesTheDirectoryThatFailedAndGoesOn) {
    REQUIRE_TOOL("gm");
    const std::string recipe = readme_recipe("xargs");
    TempDir tmp;
    const auto pictures = archive_pictures();
    ASSERT_TRUE(make_tree(tmp / "archive", pictures));
    // An ART header cut short ends the run of that directory.
    ASSERT_TRUE(run_shell("mkdir archive/bad", tmp.path).status == 0);
    ASSERT_TRUE(write_file(tmp / "archive/bad/BAD.ART", Bytes{0, 0, 5, 0, 0}));

    RunResult r = run_recipe(recipe, tmp.path);
    EXPECT_EQ(r.status, 123);
    EXPECT_EQ(r.err, "Error #8103: Can't read header of: BAD.ART\npixshift failed in archive/bad\n");
    expect_converted_tree(tmp / "archive", pictures, {"bad/BAD.ART", "docs/README.TXT"});
}

TEST(ArchiveRecipeTest, GnuParallelRecipeConvertsEveryDirectory) {
    REQUIRE_TOOL("gm");
    REQUIRE_TOOL("parallel");
    // moreutils also ships a program named parallel, with other options.
    if (run_shell("parallel --version 2>/dev/null | grep -q 'GNU parallel'").status != 0) {
        if (running_in_ci()) FAIL() << "parallel is not GNU parallel";
        GTEST_SKIP() << "parallel is not GNU parallel, test skipped";
    }
    const std::string recipe = readme_recipe("parallel -0 --tag --joblog");
    ASSERT_NE(recipe.find("find archive "), std::string::npos) << "recipe not found: " << recipe;
    TempDir tmp;
    const auto pictures = archive_pictures();
    ASSERT_TRUE(make_tree(tmp / "archive", pictures));

    RunResult r = run_recipe(recipe, tmp.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("Error #"), std::string::npos) << r.err;
    expect_converted_tree(tmp / "archive", pictures, {"docs/README.TXT"});
    EXPECT_TRUE(file_exists(tmp / "convert.log"));
}
