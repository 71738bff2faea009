#include "oauth/utf8.hpp"

#include <cstddef>

namespace kestrin::oauth {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed sequence at `at`, or 0 when none starts there; `valid_prefix`
// tells how many bytes of an ill-formed one still belong to it (they are replaced together).
std::size_t sequence_length(std::string_view bytes, std::size_t at, std::size_t& valid_prefix) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char lead = byte(at);
  valid_prefix = 1;
  if (lead < 0x80) return 1;

  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong forms
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }

  for (std::size_t i = 1; i < length; ++i) {
    if (at + i >= bytes.size()) return 0;
    unsigned char c = byte(at + i);
    bool fits = i == 1 ? (c >= low && c <= high) : is_continuation(c);
    if (!fits) return 0;
    valid_prefix = i + 1;
  }
  return length;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t valid_prefix = 0;
    std::size_t length = sequence_length(bytes, at, valid_prefix);
    if (length != 0) {
      text.append(bytes.substr(at, length));
      at += length;
    } else {
      text.append(kReplacement);
      at += valid_prefix;
    }
  }
  return text;
}

}  // namespace kestrin::oauth
