// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The glob of the directory search: "*" any run of characters, "?" one
// character (one UTF-8 sequence, or one byte that begins none), letters a-z
// without regard to case; a table of cases, and random pairs against a
// plainly written matcher.
#include <gtest/gtest.h>
#include <utf8proc.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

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
    // A lone lead byte in the pattern is a character of its own: it never
    // matches the lead of a sequence in the name.
    {"lone_lead_against_sequence", "\xE2*", "\xE2\x82\xAC", false},                  // €
    {"lone_lead_then_marks", "x.art*\xE2??", "x.art\xE2\xE2\x82\xAC", false},
    {"lone_lead_against_lone_lead", "x.art\xE2?", "x.art\xE2\xE2\x82\xAC", true},
    {"lone_continuation_against_sequence", "*\x82\xAC", "\xE2\x82\xAC", false},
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

// The glob as plainly as it can be written, to hold name_matches to: both
// texts split into characters by utf8proc's decoder (a byte it cannot
// decode is one character), then matched by recursion, "*" trying every
// length.
std::vector<std::string> reference_characters(const std::string& text) {
    std::vector<std::string> characters;
    for (std::size_t at = 0; at < text.size();) {
        utf8proc_int32_t code_point;
        const utf8proc_ssize_t length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at),
                                                         static_cast<utf8proc_ssize_t>(text.size() - at), &code_point);
        const std::size_t taken = length > 0 ? static_cast<std::size_t>(length) : 1;
        characters.push_back(text.substr(at, taken));
        at += taken;
    }
    return characters;
}

bool same_character(std::string a, std::string b) {
    for (std::string* text : {&a, &b})
        for (char& c : *text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return a == b;
}

bool reference_match(const std::vector<std::string>& pattern, std::size_t p, const std::vector<std::string>& name,
                     std::size_t n) {
    if (p == pattern.size()) return n == name.size();
    if (pattern[p] == "*") {
        for (std::size_t rest = n; rest <= name.size(); ++rest)
            if (reference_match(pattern, p + 1, name, rest)) return true;
        return false;
    }
    if (n == name.size()) return false;
    if (pattern[p] != "?" && !same_character(pattern[p], name[n])) return false;
    return reference_match(pattern, p + 1, name, n + 1);
}

// Pieces that random texts are strung from: letters in both cases, whole
// sequences of two to four bytes, lone leads and continuation bytes (which
// may happen to join the pieces beside them into a sequence), forms that are
// no UTF-8 (overlong, surrogate), and the wildcards.
const char* const pieces[] = {
    "a", "A", "b", ".", "*", "?",
    "\xC3\xBC", "\xC3\x9C", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",        // ü Ü € 😀
    "\xC3", "\xE2", "\xE2\x82", "\xF0\x9F", "\x82", "\xAC", "\xBC", "\xFF",  // broken
    "\xC0\x80", "\xED\xA0\x80",
};

std::string random_text(std::mt19937& random, unsigned most_pieces) {
    std::string text;
    for (unsigned count = random() % (most_pieces + 1); count > 0; --count)
        text += pieces[random() % std::size(pieces)];
    return text;
}

// A name made after the pattern: each "*" a random run, each "?" a random
// piece, "a" in either case. It mostly matches; not where a piece joins its
// neighbours into other characters.
std::string name_for(const std::string& pattern, std::mt19937& random) {
    std::string name;
    for (char c : pattern) {
        if (c == '*') name += random_text(random, 2);
        else if (c == '?') name += pieces[random() % std::size(pieces)];
        else if (c == 'a' && random() % 2) name += 'A';
        else name += c;
    }
    return name;
}

// The text with every byte outside printable ASCII as \xHH.
std::string escaped(const std::string& text) {
    std::string shown;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
        } else {
            const char* digits = "0123456789ABCDEF";
            shown += {'\\', 'x', digits[c >> 4], digits[c & 15]};
        }
    }
    return shown;
}

TEST(GlobAgainstReference, AgreesOnRandomPairs) {
    std::mt19937 random(20260);
    int matched = 0, disagreed = 0;
    for (int pair = 0; pair < 100000; ++pair) {
        const std::string pattern = random_text(random, 7);
        // Half the names come from the pattern, so that matches are common.
        const std::string name = pair % 2 ? name_for(pattern, random) : random_text(random, 7);
        const bool expected = reference_match(reference_characters(pattern), 0, reference_characters(name), 0);
        matched += expected;
        if (name_matches(pattern, name) != expected && ++disagreed <= 10)
            ADD_FAILURE() << escaped(pattern) << " against " << escaped(name) << ": the reference says "
                          << (expected ? "match" : "no match");
    }
    EXPECT_EQ(disagreed, 0);
    // Both answers are common, so the comparison tests both.
    EXPECT_GT(matched, 20000);
    EXPECT_LT(matched, 80000);
}

}  // namespace
