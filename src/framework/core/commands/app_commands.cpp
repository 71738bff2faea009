#include "framework/core/commands/app_commands.hpp"

#include <utility>

namespace kestrin::framework::commands {
namespace {

// Ids are sent back as the page received them: unsigned JSON numbers.
bool is_id(const nlohmann::json& args, const char* name) {
  return args.is_object() && args.contains(name) && args[name].is_number_unsigned();
}

}  // namespace

Result<ListenerRequest> read_register_listener(const nlohmann::json& args) {
  if (!args.is_object() || !args.contains("event") || !args["event"].is_string())
    return fail("invalid args: event must be a string");
  if (!is_id(args, "handler")) return fail("invalid args: handler must be a callback id");
  return ListenerRequest{"app://" + args["event"].get<std::string>(), args["handler"].get<std::uint64_t>()};
}

Result<std::uint64_t> read_remove_listener(const nlohmann::json& args) {
  if (!is_id(args, "id")) return fail("invalid args: id must be a number");
  return args["id"].get<std::uint64_t>();
}

Service app_service(AppOperations operations) {
  Service group;
  group.name = "app";
  auto& c = group.commands;
  auto context = operations.context;
  c["name"] = [context](CommandCall& call) -> CommandResult { return nlohmann::json(context(call.app).product_name); };
  c["version"] = [context](CommandCall& call) -> CommandResult { return nlohmann::json(context(call.app).version); };
  c["identifier"] = [context](CommandCall& call) -> CommandResult {
    return nlohmann::json(context(call.app).identifier);
  };
  c["framework_version"] = [version = operations.framework_version](CommandCall&) -> CommandResult {
    return nlohmann::json(version());
  };
  c["bundle_type"] = [](CommandCall&) -> CommandResult { return nlohmann::json(nullptr); };
  c["supports_multiple_windows"] = [](CommandCall&) -> CommandResult { return nlohmann::json(true); };
  c["register_listener"] = [add = operations.add_listener](CommandCall& call) -> CommandResult {
    auto request = read_register_listener(call.args);
    if (!request) return fail(request.error());
    return nlohmann::json(add(call.app, std::move(request->event), call.webview_label, request->handler));
  };
  c["remove_listener"] = [remove = operations.remove_listener](CommandCall& call) -> CommandResult {
    auto id = read_remove_listener(call.args);
    if (!id) return fail(id.error());
    remove(call.app, *id, call.webview_label);
    return nlohmann::json(nullptr);
  };
  return group;
}

}  // namespace kestrin::framework::commands
