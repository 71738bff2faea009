#include "framework/core/downloads/download_proposal.hpp"

#include <string_view>

#include "base/exists_on_disk.hpp"
#include "base/numbered_names.hpp"

namespace kestrin::framework {
namespace {

// The file name part of a suggestion: a web view may hand over a path-like or C-string-unsafe
// text, and only a plain name may be placed in the Downloads folder.
std::string plain_name(std::string_view suggested) {
  suggested = suggested.substr(0, suggested.find('\0'));
  const auto slash = suggested.rfind('/');
  if (slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
  return std::string(suggested);
}

}  // namespace

std::filesystem::path propose_destination_with(
    const std::filesystem::path& downloads, const std::string& suggested_name,
    const std::function<bool(const std::filesystem::path&)>& exists, std::int32_t first_n) {
  const std::string name = plain_name(suggested_name);
  const std::filesystem::path no_name = downloads / "";
  if (name.empty() || name == "." || name == "..") return no_name;
  Numbering numbering = proposal_numbering;
  numbering.first = first_n;
  return free_name(downloads / name, numbering, exists).value_or(no_name);
}

std::filesystem::path propose_destination(const std::filesystem::path& downloads,
                                          const std::string& suggested_name) {
  return propose_destination_with(downloads, suggested_name, exists_on_disk);
}

}  // namespace kestrin::framework
