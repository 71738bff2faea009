#include "base/numbered_names.hpp"

#include <limits>
#include <string>
#include <string_view>

#include "base/utf8.hpp"

namespace kestrin {
namespace {

struct NameParts {
  std::string stem;
  std::string suffix;  // from the dot on, or empty
};

NameParts split_name(const std::string& name, NameSplit split) {
  std::size_t dot = std::string::npos;
  if (split == NameSplit::first_dot) {
    dot = name.find('.');
  } else if (name != "..") {
    // ".." is a parent step, not a name with an extension; a leading dot marks a hidden file.
    dot = name.rfind('.');
    if (dot == 0) dot = std::string::npos;
  }
  if (dot == std::string::npos) return {name, ""};
  return {name.substr(0, dot), name.substr(dot)};
}

std::string shown(std::string_view text, bool as_text) { return as_text ? utf8_lossy(text) : std::string(text); }

}  // namespace

std::optional<std::filesystem::path> free_name(const std::filesystem::path& path, const Numbering& numbering,
                                               const std::function<bool(const std::filesystem::path&)>& exists) {
  if (!exists(path)) return path;
  NameParts parts = split_name(path.filename().native(), numbering.split);
  parts.stem = shown(parts.stem, numbering.as_text);
  parts.suffix = shown(parts.suffix, numbering.as_text);
  std::filesystem::path candidate = path;
  for (std::int32_t n = numbering.first;; ++n) {
    candidate.replace_filename(parts.stem + " (" + std::to_string(n) + ")" + parts.suffix);
    if (!exists(candidate)) return candidate;
    if (n == std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  }
}

}  // namespace kestrin
