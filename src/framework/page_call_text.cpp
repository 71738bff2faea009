#include "framework/page_call_text.hpp"

#include <cstdint>
#include <cstring>
#include <optional>

namespace kestrin::framework {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";  // U+FFFD

bool in(unsigned char byte, unsigned char low, unsigned char high) { return byte >= low && byte <= high; }

// The number of bytes of the valid sequence at `at`, or of its longest valid beginning (a
// maximal subpart) as a negative number when the sequence is not valid there.
int sequence_at(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (lead < 0x80) return 1;
  int length;
  unsigned char second_low = 0x80, second_high = 0xBF;
  if (in(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (in(lead, 0xE0, 0xEF)) {
    length = 3;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;  // beyond: UTF-16 surrogates, never UTF-8
  } else if (in(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return -1;
  }
  for (int k = 1; k < length; ++k) {
    if (at + k >= bytes.size()) return -k;
    const auto byte = static_cast<unsigned char>(bytes[at + k]);
    const bool fits = k == 1 ? in(byte, second_low, second_high) : in(byte, 0x80, 0xBF);
    if (!fits) return -k;
  }
  return length;
}

std::optional<unsigned> hex4(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  unsigned value = 0;
  for (std::size_t k = at; k < at + 4; ++k) {
    const char c = text[k];
    unsigned digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    value = value * 16 + digit;
  }
  return value;
}

bool high_surrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool low_surrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Whether every byte sequence of the text is UTF-8; ASCII, by far the most common, is skipped
// eight bytes at a time.
bool valid_utf8(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (at + 8 <= bytes.size()) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + at, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        at += 8;
        continue;
      }
    }
    const int length = sequence_at(bytes, at);
    if (length <= 0) return false;
    at += static_cast<std::size_t>(length);
  }
  return true;
}

// An escape inside a string, at a backslash: how many bytes it takes (a surrogate pair's two
// \u escapes count as one) and whether it stands for a lone surrogate.
struct Escape {
  std::size_t length;
  bool lone;
};
Escape escape_at(std::string_view text, std::size_t at) {
  if (at + 1 >= text.size() || text[at + 1] != 'u') return {2, false};
  const auto unit = hex4(text, at + 2);
  if (!unit || !(high_surrogate(*unit) || low_surrogate(*unit))) return {2, false};
  if (high_surrogate(*unit)) {
    const bool escape_follows = at + 7 < text.size() && text[at + 6] == '\\' && text[at + 7] == 'u';
    const auto next = escape_follows ? hex4(text, at + 8) : std::nullopt;
    if (next && low_surrogate(*next)) return {12, false};
  }
  return {6, true};
}

// One pass over the JSON text, without recursion: the error when it nests deeper than
// `deepest`, else whether it holds \u escapes of lone surrogates. It checks nothing else, which
// the parser does.
Result<bool> scan_json(std::string_view text, std::size_t deepest) {
  std::size_t depth = 0;
  bool lone = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      // A string: only its end and its \u escapes matter.
      for (++i; i < text.size() && text[i] != '"';) {
        if (text[i] != '\\') {
          ++i;
          continue;
        }
        const Escape escape = escape_at(text, i);  // an escaped quote does not end the string
        lone = lone || escape.lone;
        i += escape.length;
      }
    } else if (c == '[' || c == '{') {
      if (++depth > deepest)
        return fail("the arguments are nested deeper than " + std::to_string(deepest) + " levels");
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return lone;
}

// The text with every \u escape of a lone surrogate replaced by \ufffd.
std::string without_lone_surrogates(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool in_string = false;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (in_string && c == '\\') {
      const Escape escape = escape_at(text, i);
      if (escape.lone) out += "\\ufffd";
      else out.append(text.substr(i, escape.length));
      i += escape.length;
      continue;
    }
    if (c == '"') in_string = !in_string;
    out += c;
    ++i;
  }
  return out;
}

}  // namespace

std::string utf8_repaired(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const int length = sequence_at(bytes, at);
    if (length > 0) {
      out.append(bytes.substr(at, length));
      at += length;
    } else {
      out.append(replacement);
      at += -length;
    }
  }
  return out;
}

Result<nlohmann::json> parse_call_arguments(std::string_view text, std::size_t deepest) {
  // Copies are made only of texts that need mending, which the bridge script never sends.
  std::string repaired;
  if (!valid_utf8(text)) {
    repaired = utf8_repaired(text);
    text = repaired;
  }
  const Result<bool> lone = scan_json(text, deepest);
  if (!lone) return fail(lone.error());
  std::string mended;
  if (lone.value()) {
    mended = without_lone_surrogates(text);
    text = mended;
  }
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& error) {
    // The parser's own words, without its exception-kind prefix.
    std::string what = error.what();
    if (const auto end = what.find("] "); what.starts_with("[json.exception") && end != std::string::npos)
      what.erase(0, end + 2);
    return fail("the arguments are not JSON: " + what);
  }
}

FramedCall unframe_call(std::string_view text) {
  constexpr std::string_view key_start = R"({"key":")";
  constexpr std::string_view command_start = R"(","cmd":")";
  constexpr std::string_view args_start = R"(,"args":)";
  FramedCall call;
  if (!text.starts_with(key_start)) return call;
  const std::size_t key_end = text.find('"', key_start.size());
  if (key_end == std::string_view::npos) return call;
  call.key = text.substr(key_start.size(), key_end - key_start.size());
  // The name: a JSON string, up to its first quote that is not escaped.
  const std::string_view rest = text.substr(key_end);
  if (!rest.starts_with(command_start)) return call;
  std::size_t at = command_start.size();
  while (at < rest.size() && rest[at] != '"') at += rest[at] == '\\' ? 2 : 1;
  if (at >= rest.size()) return call;
  const std::string_view command = rest.substr(command_start.size() - 1, at - command_start.size() + 2);
  const std::string_view tail = rest.substr(at + 1);
  if (!tail.starts_with(args_start) || !tail.ends_with('}')) return call;
  call.command = command;
  call.args = tail.substr(args_start.size(), tail.size() - args_start.size() - 1);
  return call;
}

}  // namespace kestrin::framework
