// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The pictures shipped in samples/ are exactly what their generator makes,
// their lettering is whole, and each converts.
#include "support/process.h"
#include "support/program_under_test.h"
#include "support/support.h"

namespace {

const char* const sample_names[] = {"sample_plain.art", "sample_packed.art", "sample_bare.mac",
                                    "sample_macbin.mac", "sample_page.pub"};

std::string sample_generator() {
    const std::string binary = pixshift_binary();
    return binary.substr(0, binary.rfind('/') + 1) + "make_samples";
}

// The generator fails on a letter its font has no glyph for, rather than
// leaving a gap in a word; it draws every word of every sample.
TEST(Samples, GeneratorHasAGlyphForEveryLetterItDraws) {
    SKIP_WHERE_NOT_APPLICABLE();
    const std::string generator = sample_generator();
    if (!file_exists(generator)) GTEST_SKIP() << "make_samples not built beside pixshift";
    TempDir d;
    RunResult r = run_process({generator, d.path}, ".");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(Samples, ShippedFilesAreWhatTheGeneratorMakes) {
    SKIP_WHERE_NOT_APPLICABLE();
    const std::string generator = sample_generator();
    if (!file_exists(generator)) GTEST_SKIP() << "make_samples not built beside pixshift";
    TempDir d;
    ASSERT_EQ(run_process({generator, d.path}, ".").status, 0);
    for (const char* name : sample_names)
        EXPECT_EQ(read_file(d / name), read_file(source_dir() + "/samples/" + name)) << name;
}

TEST(Samples, EveryKindConverts) {
    TempDir d;
    // The samples by their absolute path, and the same in the backslash form.
    std::string slashes = source_dir() + "/samples/*.*";
    std::string backslashes = slashes;
    for (char& c : backslashes)
        if (c == '/') c = '\\';
    for (const std::string& pattern : {slashes, backslashes}) {
        SCOPED_TRACE(pattern);
        RunResult r = run_pixshift(d.path, {pattern, "./"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(conversions_completed(5)), std::string::npos) << r.out;
    }
    EXPECT_EQ(list_dir(d.path), (std::vector<std::string>{"sample_bare.wpg", "sample_macbin.wpg", "sample_packed.wpg",
                                                          "sample_page.wpg", "sample_plain.wpg"}));
}

}  // namespace
