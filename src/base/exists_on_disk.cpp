#include "base/exists_on_disk.hpp"

#include <sys/stat.h>

namespace kestrin {

bool exists_on_disk(const std::filesystem::path& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace kestrin
