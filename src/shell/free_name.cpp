#include "shell/free_name.hpp"

#include "base/exists_on_disk.hpp"
#include "base/numbered_names.hpp"

namespace kestrin {

std::filesystem::path unused_with(const std::filesystem::path& path,
                                  const std::function<bool(const std::filesystem::path&)>& exists,
                                  std::int32_t first_n) {
  Numbering numbering = placement_numbering;
  numbering.first = first_n;
  // Past the largest number there is no free name to offer, and the caller must not fall back
  // to an existing file.
  return free_name(path, numbering, exists).value_or(std::filesystem::path());
}

std::filesystem::path unused(const std::filesystem::path& path) {
  return unused_with(path, exists_on_disk);
}

}  // namespace kestrin
