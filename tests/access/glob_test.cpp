// Glob matching of labels and address patterns.
#include <string>

#include <gtest/gtest.h>

#include "framework/access/access.hpp"

namespace {

using kestrin::framework::access::glob_match;

struct Case {
  std::string pattern;
  std::string text;
  bool matches;
};

const Case cases[] = {
    // whole text, case-sensitive
    {"main", "main", true},
    {"main", "Main", false},
    {"main", "main2", false},
    {"main", "xmain", false},
    {"", "", true},
    {"", "a", false},
    // "*": any run, the empty run and "/" included
    {"*", "", true},
    {"*", "a/b/c", true},
    {"https://doi.org/*", "https://doi.org/", true},
    {"https://doi.org/*", "https://doi.org/10.1000/182", true},
    {"https://doi.org/*", "https://doi.org", false},
    {"https://doi.org/*", "https://doi.org.evil.example/", false},
    {"a*b*c", "abc", true},
    {"a*b*c", "aXbYbZc", true},
    {"a*b*c", "aXbYc/", false},
    {"a**b", "ab", true},
    {"*x", "xxxx", true},
    {"*ab", "aab", true},
    {"*ab", "abab", true},
    {"*ab", "aba", false},
    // "?": exactly one character, a multi-byte one counting as one
    {"?", "", false},
    {"?", "a", true},
    {"?", "ab", false},
    {"m?in", "m/in", true},
    {"caf?", "caf\xC3\xA9", true},
    {"caf??", "caf\xC3\xA9", false},
    {"\xC3\xA9", "\xC3\xA9", true},
    {"\xC3\xA9", "\xC3\x89", false},  // É is not é
    // bracket expressions
    {"[abc]", "b", true},
    {"[abc]", "d", false},
    {"[a-c]x", "bx", true},
    {"[a-c]x", "Bx", false},
    {"[!a-c]", "d", true},
    {"[!a-c]", "b", false},
    {"[^a-c]", "d", true},
    {"[^a-c]", "a", false},
    {"[]a]", "]", true},
    {"[]a]", "a", true},
    {"[!]]", "]", false},
    {"[!]]", "x", true},
    {"[a-]", "-", true},
    {"[z-a]", "m", false},       // a reversed range holds nothing
    {"[*]", "*", true},          // inside a set, "*" and "?" stand for themselves
    {"[*]", "x", false},
    {"[?]", "?", true},
    {"[?]", "x", false},
    {"[\xC3\xA0-\xC3\xBF]", "\xC3\xA9", true},
    {"[]", "[]", true},          // no closing bracket after the member: literal text
    {"[ab", "[ab", true},
    {"[ab", "a", false},
    {"[", "[", true},
    // bytes that are not UTF-8 match only themselves
    {"?", "\xFF", true},
    {"\xFF", "\xFF", true},
    {"\xFF", "\xFE", false},
    {"??", "\xC3", false},
};

TEST(GlobMatch, Cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(glob_match(c.pattern, c.text), c.matches)
        << "pattern \"" << c.pattern << "\" text \"" << c.text << "\"";
  }
}

// Many stars against a long near-miss would take exponential time with naive backtracking;
// this must simply finish, with the right answer.
TEST(GlobMatch, ManyStarsAgainstALongNearMiss) {
  const std::string text(20000, 'a');
  EXPECT_FALSE(glob_match("*a*a*a*a*a*a*a*a*a*a*b", text));
  EXPECT_TRUE(glob_match("*a*a*a*a*a*a*a*a*a*a*", text));
  EXPECT_TRUE(glob_match("*a*a*a*a*a*a*a*a*a*a*b", text + "b"));
}

}  // namespace
