// Glob matching over whole texts, for window labels and address patterns.
//
// The pattern becomes a list of one-character tokens and stars; matching is the two-pointer
// walk that remembers only the last star, so a pattern such as "*a*a*a*b" against a long run of
// "a" costs length × pattern size, never the exponential time of naive backtracking.
#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/access/access.hpp"

namespace kestrin::framework::access {
namespace {

// Bytes that are not part of valid UTF-8 become code points past Unicode's range, one each,
// so they stay distinct from every real character and from each other.
constexpr char32_t invalid_byte_base = 0x110000;

std::vector<char32_t> decode(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t length = b < 0x80           ? 1
                         : (b >> 5) == 0x6  ? 2
                         : (b >> 4) == 0xE  ? 3
                         : (b >> 3) == 0x1E ? 4
                                            : 0;
    char32_t cp = length == 1   ? b
                  : length == 2 ? (b & 0x1F)
                  : length == 3 ? (b & 0x0F)
                                : (b & 0x07);
    bool valid = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      valid = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms and surrogates are not characters either.
    if (valid && length > 1) {
      constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
      valid = cp >= smallest[length] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    }
    if (valid) {
      out.push_back(cp);
      i += length;
    } else {
      out.push_back(invalid_byte_base + b);
      i += 1;
    }
  }
  return out;
}

struct Range {
  char32_t low, high;
};

struct Token {
  enum class Kind { literal, any, set, star } kind = Kind::literal;
  char32_t literal = 0;
  bool negated = false;
  std::vector<Range> ranges;

  bool matches(char32_t c) const {
    switch (kind) {
      case Kind::literal: return c == literal;
      case Kind::any: return true;
      case Kind::set: {
        bool in = false;
        for (const Range& r : ranges) in = in || (r.low <= c && c <= r.high);
        return in != negated;
      }
      case Kind::star: return false;
    }
    return false;
  }
};

Token token_of(Token::Kind kind, char32_t literal = 0) {
  return Token{.kind = kind, .literal = literal, .negated = false, .ranges = {}};
}

// Parses the bracket expression opening at p[i] == '['; false when it has no closing ']'.
bool parse_set(const std::vector<char32_t>& p, std::size_t& i, Token& token) {
  std::size_t j = i + 1;
  token = token_of(Token::Kind::set);
  if (j < p.size() && (p[j] == U'!' || p[j] == U'^')) {
    token.negated = true;
    ++j;
  }
  const std::size_t first = j;
  while (j < p.size() && (p[j] != U']' || j == first)) {
    const char32_t low = p[j];
    if (j + 2 < p.size() && p[j + 1] == U'-' && p[j + 2] != U']') {
      token.ranges.push_back({low, p[j + 2]});  // a reversed range holds nothing
      j += 3;
    } else {
      token.ranges.push_back({low, low});
      j += 1;
    }
  }
  if (j >= p.size()) return false;
  i = j + 1;
  return true;
}

std::vector<Token> compile(std::string_view pattern) {
  const std::vector<char32_t> p = decode(pattern);
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < p.size()) {
    if (p[i] == U'*') {
      // Consecutive stars are one star.
      if (tokens.empty() || tokens.back().kind != Token::Kind::star)
        tokens.push_back(token_of(Token::Kind::star));
      ++i;
    } else if (p[i] == U'?') {
      tokens.push_back(token_of(Token::Kind::any));
      ++i;
    } else if (Token set; p[i] == U'[' && parse_set(p, i, set)) {
      tokens.push_back(std::move(set));
    } else {
      tokens.push_back(token_of(Token::Kind::literal, p[i]));
      ++i;
    }
  }
  return tokens;
}

}  // namespace

bool glob_match(std::string_view pattern, std::string_view text) {
  const std::vector<Token> tokens = compile(pattern);
  const std::vector<char32_t> t = decode(text);
  std::size_t p = 0, i = 0;
  std::size_t star = tokens.size();  // none yet
  std::size_t resume = 0;            // where the last star's run ends so far
  while (i < t.size()) {
    if (p < tokens.size() && tokens[p].kind == Token::Kind::star) {
      star = p++;
      resume = i;
    } else if (p < tokens.size() && tokens[p].matches(t[i])) {
      ++p;
      ++i;
    } else if (star != tokens.size()) {
      // Let the last star take one more character and retry the rest after it.
      p = star + 1;
      i = ++resume;
    } else {
      return false;
    }
  }
  while (p < tokens.size() && tokens[p].kind == Token::Kind::star) ++p;
  return p == tokens.size();
}

}  // namespace kestrin::framework::access
