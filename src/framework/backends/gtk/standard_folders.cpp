// The standard folders as GLib names them (XDG on Linux), for plugin:path and downloads.
#include <glib.h>

#include "framework/core/downloads/downloads_folder.hpp"
#include "framework/backends/gtk/gtk_backend.hpp"
#include "framework/core/commands/path_text.hpp"

namespace kestrin::framework::gtk {
namespace {

std::optional<std::string> user_directory(GUserDirectory which) {
  const char* path = g_get_user_special_dir(which);
  if (!path || !*path) return std::nullopt;
  return std::string(path);
}

// The user's own programs: XDG_BIN_HOME, else the XDG default beside the data directory.
std::optional<std::string> user_executables() {
  const char* bin_home = g_getenv("XDG_BIN_HOME");
  if (bin_home && paths::is_absolute(bin_home)) return std::string(bin_home);
  return paths::join({g_get_home_dir(), ".local/bin"});
}

// The shell bundles no files of its own; its resource directory is the one it runs from.
std::optional<std::string> resource_directory() {
  CharsPtr executable(g_file_read_link("/proc/self/exe", nullptr));
  if (!executable) return std::nullopt;
  return paths::dirname(executable.get());
}

}  // namespace

Result<std::filesystem::path> XdgFolders::downloads() { return downloads_folder(); }

paths::DirectoryBases XdgFolders::bases() {
  paths::DirectoryBases bases;
  bases.audio = user_directory(G_USER_DIRECTORY_MUSIC);
  bases.document = user_directory(G_USER_DIRECTORY_DOCUMENTS);
  // The Downloads folder is the one that downloads are written to.
  if (auto folder = downloads()) bases.download = folder->string();
  bases.picture = user_directory(G_USER_DIRECTORY_PICTURES);
  bases.public_share = user_directory(G_USER_DIRECTORY_PUBLIC_SHARE);
  bases.video = user_directory(G_USER_DIRECTORY_VIDEOS);
  bases.desktop = user_directory(G_USER_DIRECTORY_DESKTOP);
  bases.template_ = user_directory(G_USER_DIRECTORY_TEMPLATES);
  bases.cache = g_get_user_cache_dir();
  bases.config = g_get_user_config_dir();
  bases.data = g_get_user_data_dir();
  bases.temp = g_get_tmp_dir();
  bases.home = g_get_home_dir();
  bases.runtime = g_get_user_runtime_dir();
  bases.executable = user_executables();
  bases.resource = resource_directory();
  return bases;
}

std::string XdgFolders::current_directory() {
  CharsPtr cwd(g_get_current_dir());
  return std::string(cwd.get());
}

}  // namespace kestrin::framework::gtk
