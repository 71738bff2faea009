#include "framework/core/commands/path_commands.hpp"

#include <utility>

#include "framework/core/commands/args.hpp"

namespace kestrin::framework::commands {
namespace {

template <class Fn>
CommandFn on_path(Fn fn) {
  return [fn](CommandCall& call) -> CommandResult {
    auto path = text_arg(call.args, "path");
    if (!path) return fail(path.error());
    return nlohmann::json(fn(*path));
  };
}

}  // namespace

Result<paths::Directory> read_directory(const nlohmann::json& args) {
  if (args.is_object() && args.contains("directory")) {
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

Service path_service(PathOperations operations) {
  Service group;
  group.name = "path";
  auto& c = group.commands;
  c["basename"] = [](CommandCall& call) -> CommandResult {
    auto path = text_arg(call.args, "path");
    if (!path) return fail(path.error());
    auto ext = optional_text_arg(call.args, "ext");
    if (!ext) return fail(ext.error());
    return nlohmann::json(paths::basename(*path, ext->value_or("")));
  };
  c["dirname"] = on_path([](const std::string& p) { return paths::dirname(p); });
  c["extname"] = on_path([](const std::string& p) { return paths::extname(p); });
  c["is_absolute"] = on_path([](const std::string& p) { return paths::is_absolute(p); });
  c["normalize"] = on_path([](const std::string& p) { return paths::normalize(p); });
  c["join"] = [](CommandCall& call) -> CommandResult {
    auto parts = texts_arg(call.args, "paths");
    if (!parts) return fail(parts.error());
    return nlohmann::json(paths::join(*parts));
  };
  c["resolve"] = [cwd = operations.current_directory](CommandCall& call) -> CommandResult {
    auto parts = texts_arg(call.args, "paths");
    if (!parts) return fail(parts.error());
    return nlohmann::json(paths::resolve(*parts, cwd()));
  };
  c["resolve_directory"] = [bases = operations.bases,
                            identifier = operations.identifier](CommandCall& call) -> CommandResult {
    auto directory = read_directory(call.args);
    if (!directory) return fail(directory.error());
    auto relative = optional_text_arg(call.args, "path");
    if (!relative) return fail(relative.error());
    auto base = paths::directory_path(*directory, bases(), identifier(call.app));
    if (!base) return fail(base.error());
    std::string under = relative->value_or("");
    return nlohmann::json(under.empty() ? *base : paths::join({*base, under}));
  };
  return group;
}

}  // namespace kestrin::framework::commands
