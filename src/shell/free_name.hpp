// The free-name search for accepted downloads: the first of a path and its numbered variants
// ("report (2).pdf", "report (3).pdf", ...) that does not exist.
//
// Threads: any. It only reads file-system metadata and creates nothing, so the answer is free
// only at the moment of the check.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

namespace kestrin {

// `path` itself when it does not exist, else the first free "stem (n)suffix" in the same folder
// for n = 2, 3, ... 2147483647. A path exists only when stat(), following symbolic links,
// succeeds; any failure to read its metadata counts as free. The stem and extension are split
// at the final name's last dot (".profile" is all stem, "name." has an empty extension) and
// bytes that are not UTF-8 become U+FFFD in them.
// Empty when every numbered name is taken: the caller then has no name to write to.
std::filesystem::path unused(const std::filesystem::path& path);

// The same search with the existence test and the first number given, so that the naming
// rules and the end of the number range can be checked without a file system.
std::filesystem::path unused_with(const std::filesystem::path& path,
                                  const std::function<bool(const std::filesystem::path&)>& exists,
                                  std::int32_t first_n = 2);

}  // namespace kestrin
