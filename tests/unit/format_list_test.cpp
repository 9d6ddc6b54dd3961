// The tests' list of output formats, and the scripts' copy of it, held to
// the program's table of formats and to what its switches set.
#include <set>
#include <sstream>

#include "driver/command_line.h"
#include "support/format_list.h"
#include "support/support.h"

namespace {

TEST(FormatList, EveryRowIsWhatItsSwitchOrOutputNameChooses) {
    std::set<std::string> names;
    for (const ListedFormat& f : format_list) {
        SCOPED_TRACE(f.name);
        EXPECT_TRUE(names.insert(f.name).second) << "a name used twice";
        ASSERT_GT(f.row, FORMAT_NONE);
        ASSERT_LT(f.row, OUTPUT_FORMAT_COUNT);
        EXPECT_STREQ(f.extension, output_formats[f.row].extension);
        Settings settings;
        std::vector<std::string> args = {"PIC.ART"};
        if (*f.switch_) args.push_back(f.switch_);
        ASSERT_EQ(parse_arguments(args, settings).outcome, ParseOutcome::Run);
        EXPECT_EQ(settings.forced_format, f.chosen_by_name ? FORMAT_NONE : f.row);
        EXPECT_EQ(settings.option_number, f.option);
    }
}

TEST(FormatList, HasEveryRowOfTheProgramsTable) {
    for (int row = FORMAT_NONE + 1; row < OUTPUT_FORMAT_COUNT; ++row) {
        bool listed = false;
        for (const ListedFormat& f : format_list) listed = listed || f.row == row;
        EXPECT_TRUE(listed) << output_formats[row].extension;
    }
}

// One line of tests/formats.txt for a row of the list.
std::string plain_line(const ListedFormat& f) {
    std::string decoders;
    for (const OutsideDecoder& d : f.decoders) decoders += (decoders.empty() ? "" : ",") + std::string(d.name);
    std::ostringstream line;
    line << f.name << ' ' << (*f.switch_ ? f.switch_ : "-") << ' ' << (f.chosen_by_name ? "name" : "switch") << ' '
         << f.row << ' ' << f.option << ' ' << f.extension << ' ' << (decoders.empty() ? "-" : decoders);
    return line.str();
}

TEST(FormatList, ThePlainFileForTheScriptsHoldsTheSameRows) {
    std::vector<std::string> expected;
    for (const ListedFormat& f : format_list) expected.push_back(plain_line(f));
    std::vector<std::string> found;
    std::istringstream text(read_text(source_dir() + "/tests/formats.txt"));
    for (std::string line; std::getline(text, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string joined;
        for (std::string word; words >> word;) joined += (joined.empty() ? "" : " ") + word;
        found.push_back(joined);
    }
    EXPECT_EQ(found, expected);
}

}  // namespace
