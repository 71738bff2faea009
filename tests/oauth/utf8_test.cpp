// Header bytes to text: each maximal ill-formed subsequence becomes one U+FFFD.
#include "oauth/utf8.hpp"

#include <gtest/gtest.h>

namespace kestrin::oauth {
namespace {

TEST(Utf8Lossy, Table) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  const std::string r = "\uFFFD";
  const Case cases[] = {
      {"ASCII", "http://x/?a=1", "http://x/?a=1"},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "é€😀"},
      {"lone continuation bytes", "a\x80\xBF" "b", "a" + r + r + "b"},
      {"truncated three-byte form", "\xE2\x82" "a", r + "a"},
      {"truncated four-byte form at the end", "a\xF0\x9F\x98", "a" + r},
      {"overlong two-byte form", "\xC0\xAF", r + r},
      {"overlong three-byte form", "\xE0\x80\xAF", r + r + r},
      {"surrogate", "\xED\xA0\x80", r + r + r},
      {"above U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
      {"bytes that never start a form", "\xF5\xFF\xFE", r + r + r},
      {"lead byte before a valid one", "\xE2\xC3\xA9", r + "é"},
      {"NUL kept", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"largest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utf8_lossy(c.bytes), c.text);
  }
}

}  // namespace
}  // namespace kestrin::oauth
