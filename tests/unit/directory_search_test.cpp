// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The glob of the directory search: "*" any run of characters, "?" one
// character (one UTF-8 sequence, or one byte that begins none), letters a-z
// without regard to case.
#include <gtest/gtest.h>

#include <ostream>

#include "driver/directory_search.h"

namespace {

struct GlobCase {
    const char* label;
    const char* pattern;
    const char* name;
    bool matches;
};

const GlobCase glob_cases[] = {
    {"star_extension", "*.ART", "pic.art", true},
    {"case_blind", "PIC.art", "PIC.ART", true},
    {"no_longer_extension", "*.ART", "x.arts", false},
    {"star_dot_star_needs_dot", "*.*", "NODOT", false},
    {"two_byte_character", "B?cher.art", "B\xC3\xBC" "cher.art", true},           // ü: two bytes, one character
    {"two_marks_for_one_character", "B??cher.art", "B\xC3\xBC" "cher.art", false},
    {"three_byte_characters", "??.mac", "\xE7\x94\xBB\xE5\x83\x8F.mac", true},       // 画像: three bytes each
    {"one_mark_for_two_characters", "?.mac", "\xE7\x94\xBB\xE5\x83\x8F.mac", false},
    {"four_byte_character", "?.art", "\xF0\x9F\x98\x80.art", true},               // four bytes
    {"latin1_byte", "?.art", "\xE9.art", true},                           // Latin-1 é: one byte, one character
    {"two_latin1_bytes", "??.art", "\xE9\xE8.art", true},
    {"lead_without_continuation", "??", "\xC3(", true},                                 // a lead byte without its continuation
    {"overlong_form", "??", "\xC0\x80", true},                              // an overlong form is two bytes
    {"surrogate", "???", "\xED\xA0\x80", true},                         // so is a surrogate, three
    {"star_then_one", "*?x", "\xC3\xBCx", true},
    {"star_then_two", "*??x", "\xC3\xBCx", false},
    {"star_then_one_before_extension", "*?.art", "\xC3\xBC.art", true},
    {"star_cannot_split_a_character", "a*??", "a\xC3\xBC", false},
    {"literal_character", "*\xC3\xBC*", "B\xC3\xBC" "cher", true},
};

void PrintTo(const GlobCase& c, std::ostream* os) { *os << c.pattern << " against " << c.name; }

class Glob : public testing::TestWithParam<GlobCase> {};

TEST_P(Glob, MatchesWholeCharacters) {
    const GlobCase& c = GetParam();
    EXPECT_EQ(name_matches(c.pattern, c.name), c.matches) << c.pattern << " against " << c.name;
}

INSTANTIATE_TEST_SUITE_P(Names, Glob, testing::ValuesIn(glob_cases),
                         [](const testing::TestParamInfo<GlobCase>& info) {
                             return info.param.label;
                         });

}  // namespace
