// The lossy UTF-8 decoder of the base folder, through which the URL parser reads its input and
// the relay and the shell read header values and file names: each maximal ill-formed
// subsequence becomes one U+FFFD.
#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace kestrin {
namespace {

const std::string r = "\uFFFD";

struct Case {
  const char* name;
  std::string bytes;
  std::string text;
};

const Case cases[] = {
    {"empty", "", ""},
    {"ASCII", "http://x/?a=1", "http://x/?a=1"},
    {"NUL kept", std::string("a\0b", 3), std::string("a\0b", 3)},
    {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "é€😀"},
    {"smallest and largest of each length", "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
     "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
    {"around the surrogates", "\xED\x9F\xBF\xEE\x80\x80", "\xED\x9F\xBF\xEE\x80\x80"},
    // The Unicode Standard's own examples, one table each: non-shortest forms, surrogates,
    // other ill-formed sequences, truncated sequences.
    {"non-shortest forms", "\xC0\xAF\xE0\x80\xBF\xF0\x81\x82\x41", r + r + r + r + r + r + r + r + "A"},
    {"surrogates", "\xED\xA0\x80\xED\xBF\xBF\xED\xAF\x41", r + r + r + r + r + r + r + r + "A"},
    {"other ill-formed", "\xF4\x91\x92\x93\xFF\x41\x80\xBF\x42", r + r + r + r + r + "A" + r + r + "B"},
    {"truncated", "\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41", r + r + r + r + "A"},
    {"lone continuation bytes", "a\x80\xBF" "b", "a" + r + r + "b"},
    {"overlong two-byte form", "\xC0\xAF", r + r},
    {"overlong three-byte form", "\xE0\x80\xAF", r + r + r},
    {"overlong four-byte form", "\xF0\x8F\xBF\xBF", r + r + r + r},
    {"high surrogate", "\xED\xA0\x80", r + r + r},
    {"low surrogate", "\xED\xB0\x80", r + r + r},
    {"surrogate pair in CESU-8", "\xED\xA0\xBD\xED\xB8\x80", r + r + r + r + r + r},
    {"above U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
    {"bytes that never start a form", "\xF5\xFF\xFE", r + r + r},
    {"lead byte before a valid one", "\xE2\xC3\xA9", r + "é"},
    {"truncated three-byte form", "\xE2\x82" "a", r + "a"},
    {"truncated two-byte form at the end", "a\xC3", "a" + r},
    {"truncated three-byte form at the end", "a\xE2\x82", "a" + r},
    {"truncated four-byte form at the end", "a\xF0\x9F\x98", "a" + r},
    // ASCII is skipped a word at a time: faults just before, inside and after such words.
    {"fault after two words", "0123456789abcdef\xFF", "0123456789abcdef" + r},
    {"fault after a word and a byte", "012345678\x80", "012345678" + r},
    {"fault inside a word", "0123\xFF" "56789abcdef", "0123" + r + "56789abcdef"},
    {"text between faults", "\xFF" "0123456789\xC3\xA9\xFF", r + "0123456789\xC3\xA9" + r},
};

TEST(Utf8Lossy, Table) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utf8_lossy(c.bytes), c.text);
  }
}

TEST(Utf8Lossy, AppendingSaysWhetherAnythingWasReplacedAndKeepsWhatWasThere) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = "kept:";
    const bool replaced = append_utf8_lossy(c.bytes, out);
    EXPECT_EQ(out, "kept:" + c.text);
    EXPECT_EQ(replaced, c.text != c.bytes);
    EXPECT_EQ(is_utf8(c.bytes), !replaced);
  }
}

// The valid prefix is where decoding first has to replace something, whatever the input.
void expect_consistent(const std::string& bytes) {
  const std::size_t prefix = valid_utf8_prefix(bytes);
  const std::string text = utf8_lossy(bytes);
  ASSERT_LE(prefix, bytes.size());
  ASSERT_EQ(text.compare(0, prefix, bytes, 0, prefix), 0) << testing::PrintToString(bytes);
  if (prefix < bytes.size()) {
    ASSERT_EQ(text.compare(prefix, r.size(), r), 0) << testing::PrintToString(bytes);
  } else {
    ASSERT_EQ(text, bytes);
  }
  ASSERT_TRUE(is_utf8(text)) << testing::PrintToString(bytes);
}

TEST(Utf8Lossy, EveryTwoByteInputAndRandomLongerOnesDecodeToUtf8ThatKeepsTheValidPrefix) {
  for (unsigned first = 0; first < 256; ++first) {
    for (unsigned second = 0; second < 256; ++second) {
      expect_consistent({static_cast<char>(first), static_cast<char>(second)});
    }
  }
  // Mostly bytes around the lead and continuation ranges, so that long sequences occur.
  std::mt19937 random(12);
  const unsigned char pool[] = {'a', 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2,
                                0xDF, 0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xFF};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pool) - 1), length(1, 24);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes(length(random), '\0');
    for (char& byte : bytes) byte = static_cast<char>(pool[pick(random)]);
    expect_consistent(bytes);
  }
}

}  // namespace
}  // namespace kestrin
