// What a page posts, made safe: UTF-8 repair by maximal subparts, the depth limit checked without
// recursion, lone surrogate escapes read as U+FFFD, and errors that say what is wrong.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <random>
#include <vector>
#include <string>

#include "framework/core/page_calls/page_call_text.hpp"

namespace kestrin::framework {
namespace {

const std::string fffd = "\xEF\xBF\xBD";

TEST(Utf8Repaired, EachMaximalInvalidSubpartBecomesOneReplacement) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain ascii", "plain ascii"},
      {std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
      {"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"\xFF", fffd},
      {"a\x80z", "a" + fffd + "z"},
      {"\xC0\xAF", fffd + fffd},                       // overlong lead bytes are never valid
      {"\xE0\x80\xAF", fffd + fffd + fffd},            // overlong three-byte form
      {"\xED\xA0\x80", fffd + fffd + fffd},            // a lone high surrogate, three bytes
      {"\xED\xB0\x80", fffd + fffd + fffd},            // a lone low surrogate
      {"\xED\xA0\xBD\xED\xB8\x80", fffd + fffd + fffd + fffd + fffd + fffd},  // a pair in CESU-8
      {"\xE2\x82", fffd},                              // cut short: one for the subpart
      {"\xE2\x82z", fffd + "z"},
      {"\xF0\x9F\x98", fffd},
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // beyond U+10FFFF
      {"\xF5", fffd},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_repaired(c.in), c.out) << testing::PrintToString(c.in);
  }
}

TEST(ParseCallArguments, LoneSurrogatesAndBadBytesAreReadAsReplacements) {
  const struct {
    std::string text;
    std::string value;  // the "t" member's value
  } cases[] = {
      {R"({"t":"\ud83d\ude00"})", "\xF0\x9F\x98\x80"},                 // a pair stays one character
      {R"({"t":"\uD83D\uDE00"})", "\xF0\x9F\x98\x80"},
      {R"({"t":"broken \ud83d emoji"})", "broken " + fffd + " emoji"},  // lone high
      {R"({"t":"\ude00"})", fffd},                                     // lone low
      {R"({"t":"\ud83d\ud83d\ude00"})", fffd + "\xF0\x9F\x98\x80"},     // high, then a pair
      {R"({"t":"\ud83d"})", fffd},                                     // at the end of the text
      {R"({"t":"\ud83d\n"})", fffd + "\n"},                            // another escape follows
      {R"({"t":"\\ud83d"})", "\\ud83d"},                               // an escaped backslash
      {R"({"t":"\"\ud800\""})", "\"" + fffd + "\""},                   // escaped quotes around it
      {"{\"t\":\"\xED\xA0\x80\"}", fffd + fffd + fffd},                // a lone surrogate as bytes
      {"{\"t\":\"a\xFFz\"}", "a" + fffd + "z"},
      {R"({"t":"nul\u0000byte"})", std::string("nul\0byte", 8)},
  };
  for (const auto& c : cases) {
    auto parsed = parse_call_arguments(c.text);
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error();
    EXPECT_EQ(parsed.value().at("t"), c.value) << c.text;
  }
  // Keys are texts too.
  auto parsed = parse_call_arguments(R"({"\udc00":1})");
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ(parsed.value().begin().key(), fffd);
}

std::string nested(std::size_t depth, char open = '[', char close = ']') {
  return std::string(depth, open) + std::string(depth, close);
}

TEST(ParseCallArguments, NestingBeyondTheLimitIsRefusedBeforeParsing) {
  EXPECT_TRUE(parse_call_arguments(nested(deepest_call_arguments)).ok());
  EXPECT_TRUE(parse_call_arguments("{\"a\":" + nested(deepest_call_arguments - 1) + "}").ok());
  const std::string refused = "the arguments are nested deeper than 512 levels";
  for (const std::string& text : {nested(deepest_call_arguments + 1), nested(100000), nested(100000, '{', '}'),
                                  std::string(1000000, '['),  // never closed: refused, not parsed
                                  "{\"a\":" + nested(deepest_call_arguments) + "}"}) {
    auto parsed = parse_call_arguments(text);
    ASSERT_FALSE(parsed.ok()) << text.size();
    EXPECT_EQ(parsed.error(), refused);
  }
  // Brackets inside texts are not nesting, nor are escaped quotes the end of a text.
  const std::string brackets = "{\"a\":\"" + std::string(2000, '[') + "\\\"" + std::string(2000, '{') + "\"}";
  auto parsed = parse_call_arguments(brackets);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ(parsed.value().at("a").get<std::string>().size(), 4001u);
  // Closing more than was opened does not make room for deeper nesting.
  EXPECT_FALSE(parse_call_arguments("]]]]" + nested(deepest_call_arguments + 1)).ok());
  EXPECT_EQ(parse_call_arguments(nested(3), 2).error(), "the arguments are nested deeper than 2 levels");
}

TEST(ParseCallArguments, TextThatIsNotJsonSaysWhy) {
  for (const std::string text : {"", "{", "{\"a\":}", "[1,]", "undefined", "{} {}", "{\"a\":1"}) {
    auto parsed = parse_call_arguments(text);
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_TRUE(parsed.error().starts_with("the arguments are not JSON: ")) << parsed.error();
    EXPECT_EQ(parsed.error().find("[json.exception"), std::string::npos) << parsed.error();
  }
  auto parsed = parse_call_arguments(R"({"paths":["a","b"],"n":null})");
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed.value(), (nlohmann::json{{"paths", {"a", "b"}}, {"n", nullptr}}));
}

TEST(UnframeCall, TheKeyIsReadFirstAndTheRestOnlyWhenFramedAsTheScriptDoes) {
  const std::string key(64, 'a');
  const struct {
    std::string text;
    std::string key;
    std::optional<std::string> command;
    std::string args;
  } cases[] = {
      {R"({"key":")" + key + R"(","cmd":"plugin:app|name","args":{}})", key, R"("plugin:app|name")", "{}"},
      // Quotes and backslashes inside the name, and text after it that looks like framing.
      {R"({"key":")" + key + R"(","cmd":"a\"b\\","args":{"x":"\",\"args\":1}"}})", key, R"("a\"b\\")",
       R"({"x":"\",\"args\":1}"})"},
      {R"({"key":")" + key + R"(","cmd":"x","args":null})", key, R"("x")", "null"},
      // Not the script's framing: no key at all.
      {R"({"cmd":"x","args":{},"key":")" + key + R"("})", "", std::nullopt, ""},
      {R"( {"key":")" + key + R"(","cmd":"x","args":{}})", "", std::nullopt, ""},
      {"", "", std::nullopt, ""},
      {R"({"key":")" + key, "", std::nullopt, ""},
      // The key, then something malformed: a call to reject, not one to drop.
      {R"({"key":")" + key + R"(","cmd":"x"})", key, std::nullopt, ""},
      {R"({"key":")" + key + R"(","cmd":"unterminated)", key, std::nullopt, ""},
      {R"({"key":")" + key + R"(","cmd":"x","arg":{}})", key, std::nullopt, ""},
      {R"({"key":")" + key + R"(","cmd":42,"args":{}})", key, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const FramedCall framed = unframe_call(c.text);
    EXPECT_EQ(framed.key, c.key) << c.text;
    ASSERT_EQ(framed.command.has_value(), c.command.has_value()) << c.text;
    if (!c.command) continue;
    EXPECT_EQ(*framed.command, *c.command) << c.text;
    EXPECT_EQ(framed.args, c.args) << c.text;
  }
}

// The reader agrees with the JSON library on what is JSON and on every value and its type, for
// texts made of the pieces where readers differ (numbers at the edges, escapes, whitespace,
// broken texts), put together at random from a fixed seed.
bool same_types(const nlohmann::json& a, const nlohmann::json& b) {
  if (a.type() != b.type()) return false;
  if (a.is_array())
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!same_types(a[i], b[i])) return false;
  if (a.is_object())
    for (auto it = a.begin(); it != a.end(); ++it)
      if (!b.contains(it.key()) || !same_types(it.value(), b.at(it.key()))) return false;
  return true;
}

TEST(ParseCallArguments, ReadsWhatTheJsonLibraryReadsAndRefusesWhatItRefuses) {
  const std::vector<std::string> pieces = {
      "{", "}", "[", "]", ",", ":", "\"a\"", "\"\\u00e9\"", "\"x\\n\"", "\"\\/\"", "1", "-0", "0", "01", "-", "1.5",
      "1e5", "1E-2", "1.", ".5", "true", "false", "null", "tru", " ", "\t", "\n", "\"\\q\"", "\"a\x01\"",
      "18446744073709551615", "18446744073709551616", "-9223372036854775808", "-9223372036854775809", "1e400",
      "1e-400", "\"\\ud83d\\ude00\"", "\"\xc3\xa9\"", "+1", "\"", "\\"};
  std::mt19937 random(20261230);
  int accepted = 0;
  for (int round = 0; round < 50000; ++round) {
    std::string text;
    for (std::uint32_t n = 1 + random() % 8; n > 0; --n) text += pieces[random() % pieces.size()];
    std::optional<nlohmann::json> expected;
    try {
      expected = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception&) {
    }
    const auto parsed = parse_call_arguments(text);
    ASSERT_EQ(parsed.ok(), expected.has_value()) << text << (parsed.ok() ? "" : ": " + parsed.error());
    if (!expected) continue;
    ++accepted;
    EXPECT_EQ(parsed.value(), *expected) << text;
    EXPECT_TRUE(same_types(parsed.value(), *expected)) << text;
  }
  EXPECT_GT(accepted, 1000);  // the pieces make JSON often enough for the comparison to mean something
}

TEST(AppendJson, WritesWhatReadsBackAsTheSameValue) {
  const struct {
    nlohmann::json value;
    std::string text;
  } cases[] = {
      {nullptr, "null"},
      {true, "true"},
      {nlohmann::json::array({1, -2, 18446744073709551615ull, -9223372036854775807ll - 1}),
       "[1,-2,18446744073709551615,-9223372036854775808]"},
      {0.1, "0.1"},
      {-0.0, "-0"},
      {1e300, "1e+300"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {"quote \" backslash \\ newline \n tab \t nul " + std::string(1, '\0') + " bell \x07 é 😀",
       R"("quote \" backslash \\ newline \n tab \t nul \u0000 bell \u0007 é 😀")"},
      {"bad \xFF byte", "\"bad " + fffd + " byte\""},
      {nlohmann::json{{"k\"ey", {{"inner", nlohmann::json::array()}}}, {"e", nlohmann::json::object()}},
       R"({"e":{},"k\"ey":{"inner":[]}})"},
  };
  for (const auto& c : cases) {
    std::string out;
    append_json(out, c.value);
    EXPECT_EQ(out, c.text) << c.value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // What the page reads back is the value (mended texts aside).
    if (c.text != "null" || c.value.is_null()) {
      const auto back = nlohmann::json::parse(out);
      if (!c.value.is_string() || c.value.get<std::string>().find('\xFF') == std::string::npos) {
        EXPECT_EQ(back, c.value);
      }
    }
  }
}

}  // namespace
}  // namespace kestrin::framework
