// plugin:path|…: path text operations with POSIX semantics, and the platform's standard
// directories (XDG on Linux).
//   basename {path, ext?} · dirname {path} · extname {path} · normalize {path} → string
//   is_absolute {path} → bool · join {paths: [string…]} · resolve {paths: [string…]} → string
//   resolve_directory {directory: name or number, path?} → string (numbers in path_commands.hpp)
#include <glib.h>

#include "framework/downloads_folder.hpp"
#include "framework/gtk/builtin_groups.hpp"
#include "framework/gtk/gobject.hpp"
#include "framework/path_commands.hpp"

namespace kestrin::framework {
namespace {

Result<std::string> text_arg(const nlohmann::json& args, const char* name) {
  if (!args.contains(name) || !args[name].is_string()) return fail(std::string("invalid args: ") + name + " must be a string");
  return args[name].get<std::string>();
}

Result<std::vector<std::string>> texts_arg(const nlohmann::json& args, const char* name) {
  std::string invalid = std::string("invalid args: ") + name + " must be an array of strings";
  if (!args.contains(name) || !args[name].is_array()) return fail(invalid);
  std::vector<std::string> out;
  for (const nlohmann::json& item : args[name]) {
    if (!item.is_string()) return fail(invalid);
    out.push_back(item.get<std::string>());
  }
  return out;
}

template <class Fn>
CommandFn on_path(Fn fn) {
  return [fn](CommandCall& call) -> CommandResult {
    auto path = text_arg(call.args, "path");
    if (!path) return fail(path.error());
    return nlohmann::json(fn(*path));
  };
}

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
  gtk::CharsPtr executable(g_file_read_link("/proc/self/exe", nullptr));
  if (!executable) return std::nullopt;
  return paths::dirname(executable.get());
}

paths::DirectoryBases platform_bases() {
  paths::DirectoryBases bases;
  bases.audio = user_directory(G_USER_DIRECTORY_MUSIC);
  bases.document = user_directory(G_USER_DIRECTORY_DOCUMENTS);
  // The Downloads folder is the one that downloads are written to.
  if (auto downloads = downloads_folder()) bases.download = downloads->string();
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

Result<paths::Directory> directory_arg(const nlohmann::json& args) {
  if (args.contains("directory")) {
    const nlohmann::json& value = args["directory"];
    if (value.is_number_integer()) {
      auto number = value.get<long long>();
      if (auto directory = paths::directory_numbered(number)) return *directory;
      return fail("unknown directory " + std::to_string(number));
    }
    if (value.is_string()) {
      auto name = value.get<std::string>();
      if (auto directory = paths::directory_named(name)) return *directory;
      return fail("unknown directory " + name);
    }
  }
  return fail("invalid args: directory must be a directory name or number");
}

CommandResult resolve_directory(CommandCall& call) {
  auto directory = directory_arg(call.args);
  if (!directory) return fail(directory.error());
  std::string relative;
  if (call.args.contains("path") && !call.args["path"].is_null()) {
    auto path = text_arg(call.args, "path");
    if (!path) return fail(path.error());
    relative = *path;
  }
  auto base = paths::directory_path(*directory, platform_bases(), context(call.app).identifier);
  if (!base) return fail(base.error());
  return nlohmann::json(relative.empty() ? *base : paths::join({*base, relative}));
}

CommandResult basename(CommandCall& call) {
  auto path = text_arg(call.args, "path");
  if (!path) return fail(path.error());
  std::string ext;
  if (call.args.contains("ext") && !call.args["ext"].is_null()) {
    auto given = text_arg(call.args, "ext");
    if (!given) return fail(given.error());
    ext = *given;
  }
  return nlohmann::json(paths::basename(*path, ext));
}

CommandResult join(CommandCall& call) {
  auto parts = texts_arg(call.args, "paths");
  if (!parts) return fail(parts.error());
  return nlohmann::json(paths::join(*parts));
}

CommandResult resolve(CommandCall& call) {
  auto parts = texts_arg(call.args, "paths");
  if (!parts) return fail(parts.error());
  gtk::CharsPtr cwd(g_get_current_dir());
  return nlohmann::json(paths::resolve(*parts, cwd.get()));
}

}  // namespace

Service path_group() {
  Service group;
  group.name = "path";
  group.commands["basename"] = basename;
  group.commands["dirname"] = on_path([](const std::string& p) { return paths::dirname(p); });
  group.commands["extname"] = on_path([](const std::string& p) { return paths::extname(p); });
  group.commands["is_absolute"] = on_path([](const std::string& p) { return paths::is_absolute(p); });
  group.commands["normalize"] = on_path([](const std::string& p) { return paths::normalize(p); });
  group.commands["join"] = join;
  group.commands["resolve"] = resolve;
  group.commands["resolve_directory"] = resolve_directory;
  return group;
}

}  // namespace kestrin::framework
