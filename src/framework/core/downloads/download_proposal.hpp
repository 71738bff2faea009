// The destination the framework proposes for a download before the download hook decides:
// the Downloads folder joined with the web view's suggested name, numbered "head (n).tail"
// while that name is taken. Pure file-name logic; no platform type.
//
// Threads: any. It only reads file-system metadata and creates nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace kestrin::framework {

// downloads/suggested, or while that exists, downloads/"head (n).tail" for n = 1, 2, ...
// with the suggested name split at its first dot ("head (n)" when it has no dot). A path
// exists when stat(), following symbolic links, succeeds.
// Only the suggestion's last "/"-separated component is used, and only up to a NUL byte (the
// part the file system would see). When that leaves no file name (empty, "." or "..") or every
// number is taken, the answer is downloads/"" — a proposal without a final name.
std::filesystem::path propose_destination(const std::filesystem::path& downloads,
                                          const std::string& suggested_name);

// The same with the existence test and the first number given, so that the naming rules and
// the end of the number range can be checked without a file system.
std::filesystem::path propose_destination_with(
    const std::filesystem::path& downloads, const std::string& suggested_name,
    const std::function<bool(const std::filesystem::path&)>& exists, std::int32_t first_n = 1);

}  // namespace kestrin::framework
