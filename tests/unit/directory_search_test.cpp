// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The glob of the directory search: "*" any run of characters, "?" one
// character (one UTF-8 sequence, or one byte that begins none), letters
// without regard to case (Unicode's simple case folding); a table of cases,
// and random pairs against a plainly written matcher.
#include <gtest/gtest.h>
#include <utf8proc.h>

#include <cstdlib>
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
    // Letters beyond a-z: simple case folding, one code point to one.
    {"latin_letters", "B\xC3\x9C" "CHER.ART", "B\xC3\xBC" "cher.art", true},  // Ü and ü
    {"latin_letter_among_wildcards", "*\xC3\x9C*.ART", "B\xC3\xBC" "cher.art", true},
    {"latin_marks_kept", "BUCHER.ART", "B\xC3\xBC" "cher.art", false},  // U is not Ü
    {"latin_extended", "\xC5\x81\xC3\x93" "D\xC5\xB9.ART", "\xC5\x82\xC3\xB3" "d\xC5\xBA.art", true},  // ŁÓDŹ, łódź
    {"greek_letters", "\xCE\x9B\xCE\x8C\xCE\x93\xCE\x9F\xCE\xA3.ART",  // ΛΌΓΟΣ: Σ and the final ς fold to σ
     "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82.art", true},             // λόγος
    {"greek_other_letter", "\xCE\x9B\xCE\x8C\xCE\x93\xCE\x9F\xCE\x99.ART",  // ΛΌΓΟΙ
     "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82.art", false},
    {"cyrillic_letters", "\xD0\x9A\xD0\x90\xD0\xA0\xD0\xA2\xD0\x98\xD0\x9D\xD0\x9A\xD0\x90.ART",  // КАРТИНКА
     "\xD0\xBA\xD0\xB0\xD1\x80\xD1\x82\xD0\xB8\xD0\xBD\xD0\xBA\xD0\xB0.art", true},             // картинка
    {"cyrillic_yo", "*\xD0\x81*", "\xD1\x91\xD0\xBB\xD0\xBA\xD0\xB0.art", true},  // Ё in ёлка
    {"kelvin_sign", "K.ART", "\xE2\x84\xAA.art", true},  // the Kelvin sign folds to k
    {"capital_sharp_s", "STRA\xE1\xBA\x9E" "E", "stra\xC3\x9F" "e", true},  // ẞ folds to ß
    {"sharp_s_is_one_letter", "STRASSE", "stra\xC3\x9F" "e", false},  // ß is not "ss"
    {"dotted_capital_i", "\xC4\xB0.ART", "i.art", false},  // İ folds to nothing else
    {"lone_bytes_keep_their_case", "\xC9.art", "\xE9.art", false},  // Latin-1 É, é: bytes, not letters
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

// A character's full case folding as utf8proc gives it: for the letters of
// the pieces below the same as the simple one. A lone byte stays as it is.
std::string full_folding(const std::string& character) {
    utf8proc_uint8_t* folded = nullptr;
    const utf8proc_ssize_t length = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(character.data()),
                                                 static_cast<utf8proc_ssize_t>(character.size()), &folded,
                                                 UTF8PROC_CASEFOLD);
    std::string result = length < 0 ? character : std::string(reinterpret_cast<char*>(folded), length);
    std::free(folded);
    return result;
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
    if (pattern[p] != "?" && full_folding(pattern[p]) != full_folding(name[n])) return false;
    return reference_match(pattern, p + 1, name, n + 1);
}

// Pieces that random texts are strung from, each with its letter in the
// other case where it has one: letters in both cases (Latin, Greek with
// both forms of small sigma, Cyrillic), whole sequences of two to four
// bytes, lone leads and continuation bytes (which may happen to join the
// pieces beside them into a sequence), forms that are no UTF-8 (overlong,
// surrogate), and the wildcards.
struct Piece {
    const char* text;
    const char* other_case;
};
const Piece pieces[] = {
    {"a", "A"}, {"A", "a"}, {"b", "B"}, {".", "."}, {"*", "*"}, {"?", "?"},
    {"\xC3\xBC", "\xC3\x9C"}, {"\xC3\x9C", "\xC3\xBC"},                      // ü Ü
    {"\xCF\x83", "\xCE\xA3"}, {"\xCF\x82", "\xCE\xA3"}, {"\xCE\xA3", "\xCF\x83"},  // σ ς Σ
    {"\xD0\xBA", "\xD0\x9A"}, {"\xD0\x9A", "\xD0\xBA"},                      // к К
    {"\xE2\x82\xAC", "\xE2\x82\xAC"}, {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // € 😀
    {"\xC3", "\xC3"}, {"\xE2", "\xE2"}, {"\xE2\x82", "\xE2\x82"}, {"\xF0\x9F", "\xF0\x9F"},  // broken
    {"\x82", "\x82"}, {"\xAC", "\xAC"}, {"\xBC", "\xBC"}, {"\xFF", "\xFF"},
    {"\xC0\x80", "\xC0\x80"}, {"\xED\xA0\x80", "\xED\xA0\x80"},
};

std::vector<const Piece*> random_pieces(std::mt19937& random, unsigned most) {
    std::vector<const Piece*> chosen(random() % (most + 1));
    for (const Piece*& piece : chosen) piece = &pieces[random() % std::size(pieces)];
    return chosen;
}

std::string text_of(const std::vector<const Piece*>& chosen) {
    std::string text;
    for (const Piece* piece : chosen) text += piece->text;
    return text;
}

// A name made after the pattern: each "*" a random run, each "?" a random
// piece, every other piece in either case. It mostly matches; not where a
// piece joins its neighbours into other characters.
std::string name_for(const std::vector<const Piece*>& pattern, std::mt19937& random) {
    std::string name;
    for (const Piece* piece : pattern) {
        if (piece->text == std::string("*")) name += text_of(random_pieces(random, 2));
        else if (piece->text == std::string("?")) name += pieces[random() % std::size(pieces)].text;
        else name += random() % 2 ? piece->other_case : piece->text;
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
        const std::vector<const Piece*> pattern_pieces = random_pieces(random, 7);
        const std::string pattern = text_of(pattern_pieces);
        // Half the names come from the pattern, so that matches are common.
        const std::string name = pair % 2 ? name_for(pattern_pieces, random) : text_of(random_pieces(random, 7));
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
