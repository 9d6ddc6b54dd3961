// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The tests' list of output formats, tests/formats.txt, held to the
// program's table of formats and to what its switches set.
#include <set>

#include "driver/command_line.h"
#include "support/format_list.h"
#include "support/support.h"

namespace {

TEST(FormatList, EveryRowIsWhatItsSwitchOrOutputNameChooses) {
    std::set<std::string> names;
    for (const ListedFormat& f : format_list()) {
        SCOPED_TRACE(f.name);
        EXPECT_TRUE(names.insert(f.name).second) << "a name used twice";
        ASSERT_GT(f.row, FORMAT_NONE);
        ASSERT_LT(f.row, OUTPUT_FORMAT_COUNT);
        EXPECT_EQ(f.extension, output_formats[f.row].extension);
        Settings settings;
        std::vector<std::string> args = {"PIC.ART"};
        if (!f.switch_.empty()) args.push_back(f.switch_);
        ASSERT_EQ(parse_arguments(args, settings).outcome, ParseOutcome::Run);
        EXPECT_EQ(settings.forced_format, f.chosen_by_name ? FORMAT_NONE : f.row);
        EXPECT_EQ(settings.option_number, f.option);
    }
}

TEST(FormatList, HasEveryRowOfTheProgramsTable) {
    for (int row = FORMAT_NONE + 1; row < OUTPUT_FORMAT_COUNT; ++row) {
        bool listed = false;
        for (const ListedFormat& f : format_list()) listed = listed || f.row == row;
        EXPECT_TRUE(listed) << output_formats[row].extension;
    }
}

}  // namespace
