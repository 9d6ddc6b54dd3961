// Every input that ever made a fuzz target fail, and every seed, replayed
// through the target's own body: each must now run cleanly.
#include <dirent.h>

#include <algorithm>

#include "fuzz_targets.h"
#include "support/support.h"

namespace {

struct Target {
    const char* name;
    std::string (*body)(const std::uint8_t*, std::size_t);
};

const Target targets[] = {
    {"unpack_row", fuzz_unpack_row},
    {"conversion", fuzz_conversion},
    {"command_line", fuzz_command_line},
};

std::vector<std::string> inputs_in(const std::string& dir) {
    std::vector<std::string> names = list_dir(dir);
    names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& n) { return n[0] == '.'; }),
                names.end());
    return names;
}

class CrasherReplay : public ::testing::TestWithParam<Target> {};

TEST_P(CrasherReplay, EveryStoredInputRunsCleanly) {
    const Target& t = GetParam();
    std::size_t replayed = 0;
    for (const char* kind : {"crashers", "corpus"}) {
        std::string dir = source_dir() + "/fuzz/" + kind + "/" + t.name;
        for (const std::string& name : inputs_in(dir)) {
            Bytes data = read_file(dir + "/" + name);
            data.reserve(1);
            EXPECT_EQ(t.body(data.data(), data.size()), "") << kind << "/" << t.name << "/" << name;
            ++replayed;
        }
    }
    // The seeds are always there; an empty replay would mean a wrong path.
    EXPECT_GT(replayed, 0u);
}

INSTANTIATE_TEST_SUITE_P(Targets, CrasherReplay, ::testing::ValuesIn(targets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
