#include "shell/free_name.hpp"

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "base/exists_on_disk.hpp"
#include "base/utf8.hpp"

namespace kestrin {
namespace {

struct NameParts {
  std::string stem;
  std::string suffix;  // "." + extension, or empty when there is none
};

// Stem and extension as UTF-8 text, each ill-formed sequence one U+FFFD, so names that are not
// UTF-8 still get a readable number.
NameParts split_name(const std::string& name) {
  // ".." is a parent step, not a name with an extension; a leading dot marks a hidden file.
  const auto dot = name.rfind('.');
  if (name == ".." || dot == std::string::npos || dot == 0) return {utf8_lossy(name), ""};
  return {utf8_lossy(std::string_view(name).substr(0, dot)),
          "." + utf8_lossy(std::string_view(name).substr(dot + 1))};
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
