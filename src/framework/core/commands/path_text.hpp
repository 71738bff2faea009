// The path group's text operations, with POSIX semantics (those of Node's path.posix, which site
// code already knows), and the standard directories that resolve_directory names. Pure: nothing
// here touches the file system or the platform; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace kestrin::framework::paths {

// "" → "."; resolves "." and ".." segments and repeated "/"; keeps a trailing "/".
std::string normalize(std::string_view path);
// The non-empty parts joined with "/", normalized; no parts (or only empty ones) → ".".
std::string join(const std::vector<std::string>& parts);
// Right to left until a part is absolute, then against `cwd`; normalized, no trailing "/".
std::string resolve(const std::vector<std::string>& parts, std::string_view cwd);
// Everything before the last segment ("/a/b/" → "/a"; "a" → "."; "/a" → "/").
std::string dirname(std::string_view path);
// The last segment, trailing "/" ignored; `ext` is cut off its end unless it is the whole segment
// (but a suffix equal to the whole path leaves "").
std::string basename(std::string_view path, std::string_view ext = {});
// From the last "." of the last segment on; "" when there is none or the segment starts with it.
std::string extname(std::string_view path);
bool is_absolute(std::string_view path);

// The standard directories a page may ask for. The numbers are what pages send; they are part of
// the page interface and never change:
//   1 Audio       2 Cache       3 Config      4 Data        5 LocalData   6 Document
//   7 Download    8 Picture     9 Public     10 Video      11 Resource   12 Temp
//  13 AppConfig  14 AppData    15 AppLocalData 16 AppCache 17 AppLog     18 Desktop
//  19 Executable 20 Font       21 Home       22 Runtime    23 Template
enum class Directory {
  audio = 1, cache, config, data, local_data, document, download, picture, public_share, video,
  resource, temp, app_config, app_data, app_local_data, app_cache, app_log, desktop, executable,
  font, home, runtime, template_,
};

// By its name as pages write it ("AppData"), exactly, or by its number.
std::optional<Directory> directory_named(std::string_view name);
std::optional<Directory> directory_numbered(long long number);
std::string directory_name(Directory directory);

// The platform's answers for the base directories; an empty optional is one it does not have.
struct DirectoryBases {
  std::optional<std::string> audio, document, download, picture, public_share, video, desktop,
      template_;
  std::string cache, config, data, temp, home, runtime;
  std::optional<std::string> executable;  // the user's own programs
  std::optional<std::string> resource;    // where the application's bundled files live
};

// The directory's path: App* ones are their base joined with the application's identifier; an
// error names a directory the platform does not have.
Result<std::string> directory_path(Directory directory, const DirectoryBases& bases,
                                   std::string_view identifier);

}  // namespace kestrin::framework::paths
