// plugin:app|…: the application's identity and run-event listeners.
#include <webkit2/webkit2.h>

#include "framework/gtk/app_state.hpp"
#include "framework/gtk/builtin_groups.hpp"

namespace kestrin::framework {
namespace {

CommandResult text(std::string value) { return nlohmann::json(std::move(value)); }

}  // namespace

Service app_group() {
  Service group;
  group.name = "app";
  group.commands["name"] = [](CommandCall& call) { return text(context(call.app).product_name); };
  group.commands["version"] = [](CommandCall& call) { return text(context(call.app).version); };
  group.commands["identifier"] = [](CommandCall& call) { return text(context(call.app).identifier); };
  group.commands["framework_version"] = [](CommandCall&) {
    return text(std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) +
                "." + std::to_string(webkit_get_micro_version()));
  };
  // How the program was packaged; a plain build is not a bundle.
  group.commands["bundle_type"] = [](CommandCall&) -> CommandResult { return nlohmann::json(nullptr); };
  group.commands["supports_multiple_windows"] = [](CommandCall&) -> CommandResult { return nlohmann::json(true); };
  // Run events reach pages as events named "app://<event>"; a listener is an event listener.
  group.commands["register_listener"] = [](CommandCall& call) -> CommandResult {
    if (!call.args.contains("event") || !call.args["event"].is_string())
      return fail("invalid args: event must be a string");
    if (!call.args.contains("handler") || !call.args["handler"].is_number_unsigned())
      return fail("invalid args: handler must be a callback id");
    return nlohmann::json(add_listener(*call.app.state, "app://" + call.args["event"].get<std::string>(),
                                       call.webview_label, std::nullopt, call.args["handler"].get<std::uint64_t>()));
  };
  group.commands["remove_listener"] = [](CommandCall& call) -> CommandResult {
    if (!call.args.contains("id") || !call.args["id"].is_number_unsigned()) return fail("invalid args: id must be a number");
    auto id = call.args["id"].get<std::uint64_t>();
    std::erase_if(call.app.state->listeners,
                  [&](const EventListener& l) { return l.id == id && l.webview_label == call.webview_label; });
    return nlohmann::json(nullptr);
  };
  return group;
}

}  // namespace kestrin::framework
