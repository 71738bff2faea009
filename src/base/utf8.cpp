#include "base/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace kestrin {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed sequence at `at`, or 0 when none starts there; then `subpart`
// is the length of the maximal ill-formed subsequence there (at least 1).
std::size_t sequence_at(std::string_view bytes, std::size_t at, std::size_t& subpart) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  subpart = 1;
  if (lead < 0x80) return 1;
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no UTF-16 surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong forms
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;  // a continuation byte, an overlong lead (C0, C1) or F5..FF
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (at + k >= bytes.size()) return 0;
    const auto byte = static_cast<unsigned char>(bytes[at + k]);
    if (byte < low || byte > high) return 0;
    low = 0x80;
    high = 0xBF;
    subpart = k + 1;
  }
  return length;
}

bool ascii_word(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return (word & 0x8080808080808080ull) == 0;
}

}  // namespace

std::size_t valid_utf8_prefix(std::string_view bytes) {
  const std::size_t size = bytes.size();
  std::size_t at = 0;
  std::size_t subpart = 0;
  while (at < size) {
    if (at + 8 <= size && ascii_word(bytes.data() + at)) {
      at += 8;
      continue;
    }
    const std::size_t length = sequence_at(bytes, at, subpart);
    if (length == 0) break;
    at += length;
  }
  return at;
}

bool append_utf8_lossy(std::string_view bytes, std::string& out) {
  bool replaced = false;
  while (true) {
    const std::size_t valid = valid_utf8_prefix(bytes);
    out.append(bytes.data(), valid);
    if (valid == bytes.size()) return replaced;
    std::size_t subpart = 0;
    sequence_at(bytes, valid, subpart);
    out.append(replacement);
    replaced = true;
    bytes.remove_prefix(valid + subpart);
  }
}

std::string utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  append_utf8_lossy(bytes, text);
  return text;
}

}  // namespace kestrin
