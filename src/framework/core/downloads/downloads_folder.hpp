// The user's Downloads folder: HOME when set and not empty, else the account database's home for
// the user id, joined with "Downloads". Neither → the error "unknown path". Any thread.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/result.hpp"

namespace kestrin::framework {

Result<std::filesystem::path> downloads_folder();

// The same rule over given lookups, for tests.
Result<std::filesystem::path> downloads_folder_from(
    const std::optional<std::string>& home_env,
    const std::function<std::optional<std::string>()>& account_home);

}  // namespace kestrin::framework
