// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The pictures of docs/ are what this build writes: the README shows the
// samples as PIXSHIFT converts them, beside the command that made them.
#include "support/process.h"
#include "support/support.h"

namespace {

TEST(DocsPictures, AreTheSamplesAsThisBuildConvertsThem) {
    TempDir d;
    const std::string samples = source_dir() + "/samples";
    ASSERT_EQ(run_shell("mkdir samples docs && cp " + shell_quote(samples) + "/*.* samples/", d.path).status, 0);
    // The command docs/make_pictures.sh runs, from the top of a copy.
    RunResult r = run_pixshift(d.path, {"samples/*.*", "docs/", "/fn"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> made;
    for (const std::string& name : list_dir(d / "docs")) made.push_back(name);
    // web.png, the web page's screenshot, is held by tests/web/page_test.mjs.
    std::vector<std::string> shipped;
    for (const std::string& name : list_dir(source_dir() + "/docs"))
        if (name.size() > 4 && name.substr(name.size() - 4) == ".png" && name != "web.png") shipped.push_back(name);
    EXPECT_EQ(shipped, made) << "run docs/make_pictures.sh";
    for (const std::string& name : made)
        EXPECT_TRUE(read_file(d / ("docs/" + name)) == read_file(source_dir() + "/docs/" + name))
            << name << " differs from what this build writes: run docs/make_pictures.sh";
}

}  // namespace
