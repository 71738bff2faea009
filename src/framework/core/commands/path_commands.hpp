// plugin:path|…: path text operations with POSIX semantics (core/commands/path_text.hpp), and the
// platform's standard directories.
//   basename {path, ext?} · dirname {path} · extname {path} · normalize {path} → string
//   is_absolute {path} → bool · join {paths: [string…]} · resolve {paths: [string…]} → string
//   resolve_directory {directory: name or number, path?} → string
// The command table and argument checks are here; the platform answers where its directories
// are and which folder the process runs in. No platform type. Main thread.
#pragma once

#include <functional>
#include <string>

#include "framework/api/app.hpp"
#include "framework/core/commands/path_text.hpp"

namespace kestrin::framework::commands {

struct PathOperations {
  std::function<paths::DirectoryBases()> bases;
  std::function<std::string()> current_directory;
  std::function<std::string(const AppHandle&)> identifier;  // the application's, for the App* directories
};

Service path_service(PathOperations operations);

// {directory}: a directory's name as pages write it, or its number.
Result<paths::Directory> read_directory(const nlohmann::json& args);

}  // namespace kestrin::framework::commands
