#include "framework/core/downloads/downloads_folder.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace kestrin::framework {
namespace {

std::optional<std::string> home_variable() {
  const char* value = std::getenv("HOME");
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// The home directory that the account database records for the current user id.
std::optional<std::string> account_database_home() {
  long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 1024);
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE && buffer.size() < (std::size_t{1} << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error != 0 || found == nullptr || entry.pw_dir == nullptr) return std::nullopt;
    return std::string(entry.pw_dir);
  }
}

}  // namespace

Result<std::filesystem::path> downloads_folder_from(
    const std::optional<std::string>& home_env,
    const std::function<std::optional<std::string>()>& account_home) {
  std::optional<std::string> home = home_env;
  if (!home || home->empty()) home = account_home();
  if (!home || home->empty()) return fail("unknown path");
  return std::filesystem::path(*home) / "Downloads";
}

Result<std::filesystem::path> downloads_folder() {
  return downloads_folder_from(home_variable(), account_database_home);
}

}  // namespace kestrin::framework
