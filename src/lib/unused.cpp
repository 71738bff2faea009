#include "lib/unused.hpp"

#include <sys/stat.h>

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace kestrin {
namespace {

bool exists_on_disk(const std::filesystem::path& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

// Bytes as UTF-8 text, each maximal ill-formed subsequence replaced by one U+FFFD (the
// Unicode recommended practice), so names that are not UTF-8 still get a readable number.
std::string to_text_lossy(std::string_view bytes) {
  constexpr std::string_view replacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    if (b0 < 0x80) {
      out += static_cast<char>(b0);
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      length = 3;
      if (b0 == 0xE0) low = 0xA0;   // no overlong forms
      if (b0 == 0xED) high = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      length = 4;
      if (b0 == 0xF0) low = 0x90;   // no overlong forms
      if (b0 == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    }
    if (length == 0) {
      out += replacement;
      ++i;
      continue;
    }
    std::size_t j = 1;
    for (; j < length && i + j < bytes.size(); ++j) {
      const auto b = static_cast<unsigned char>(bytes[i + j]);
      const unsigned char lo = j == 1 ? low : 0x80;
      const unsigned char hi = j == 1 ? high : 0xBF;
      if (b < lo || b > hi) break;
    }
    if (j == length) {
      out.append(bytes.substr(i, length));
    } else {
      out += replacement;
    }
    i += j;
  }
  return out;
}

struct NameParts {
  std::string stem;
  std::string suffix;  // "." + extension, or empty when there is none
};

NameParts split_name(const std::string& name) {
  // ".." is a parent step, not a name with an extension; a leading dot marks a hidden file.
  const auto dot = name.rfind('.');
  if (name == ".." || dot == std::string::npos || dot == 0) return {to_text_lossy(name), ""};
  return {to_text_lossy(std::string_view(name).substr(0, dot)),
          "." + to_text_lossy(std::string_view(name).substr(dot + 1))};
}

}  // namespace

std::filesystem::path unused_with(const std::filesystem::path& path,
                                  const std::function<bool(const std::filesystem::path&)>& exists,
                                  std::int32_t first_n) {
  if (!exists(path)) return path;
  const auto parts = split_name(path.filename().native());
  std::filesystem::path candidate = path;
  // The counter ends at the largest 32-bit number rather than wrapping round: past it there
  // is no free name to offer, and the caller must not fall back to an existing file.
  for (std::int32_t n = first_n;; ++n) {
    candidate.replace_filename(parts.stem + " (" + std::to_string(n) + ")" + parts.suffix);
    if (!exists(candidate)) return candidate;
    if (n == std::numeric_limits<std::int32_t>::max()) return {};
  }
}

std::filesystem::path unused(const std::filesystem::path& path) {
  return unused_with(path, exists_on_disk);
}

}  // namespace kestrin
