// plugin:event|…: the page's listeners and the events it sends, over the core's listeners.
#include "framework/core/commands/event_commands.hpp"

#include "framework/core/app_core.hpp"

namespace kestrin::framework::commands {
namespace {

Result<std::optional<std::string>> target_label(const nlohmann::json& target) {
  if (target.is_null()) return std::optional<std::string>{};
  if (target.is_string()) return std::optional<std::string>{target.get<std::string>()};
  if (!target.is_object() || !target.contains("kind") || !target["kind"].is_string())
    return fail("invalid target: expected {kind, label}");
  std::string kind = target["kind"].get<std::string>();
  if (kind == "Any") return std::optional<std::string>{};
  if (!target.contains("label") || !target["label"].is_string()) return fail("invalid target: missing label");
  return std::optional<std::string>{target["label"].get<std::string>()};
}

CommandResult listen(CommandCall& call) {
  const auto& args = call.args;
  if (!args.contains("event") || !args["event"].is_string()) return fail("invalid args: event must be a string");
  if (!args.contains("handler") || !args["handler"].is_number_unsigned())
    return fail("invalid args: handler must be a callback id");
  auto target = target_label(args.value("target", nlohmann::json()));
  if (!target) return fail(target.error());
  return nlohmann::json(core::add_listener(*call.app.state, args["event"].get<std::string>(), call.webview_label,
                                     *target, args["handler"].get<std::uint64_t>()));
}

CommandResult unlisten(CommandCall& call) {
  const auto& args = call.args;
  if (!args.contains("eventId") || !args["eventId"].is_number_unsigned())
    return fail("invalid args: eventId must be a number");
  core::remove_listener(*call.app.state, args["eventId"].get<std::uint64_t>(), call.webview_label);
  return nlohmann::json(nullptr);
}

CommandResult emit_command(CommandCall& call) {
  if (!call.args.contains("event") || !call.args["event"].is_string()) return fail("invalid args: event must be a string");
  core::deliver_event(*call.app.state, call.args["event"].get<std::string>(),
                call.args.value("payload", nlohmann::json()), std::nullopt);
  return nlohmann::json(nullptr);
}

CommandResult emit_to_command(CommandCall& call) {
  if (!call.args.contains("event") || !call.args["event"].is_string()) return fail("invalid args: event must be a string");
  auto target = target_label(call.args.value("target", nlohmann::json()));
  if (!target) return fail(target.error());
  core::deliver_event(*call.app.state, call.args["event"].get<std::string>(),
                call.args.value("payload", nlohmann::json()), *target);
  return nlohmann::json(nullptr);
}

}  // namespace

Service event_service() {
  Service group;
  group.name = "event";
  group.commands["listen"] = listen;
  group.commands["unlisten"] = unlisten;
  group.commands["emit"] = emit_command;
  group.commands["emit_to"] = emit_to_command;
  return group;
}

}  // namespace kestrin::framework::commands
