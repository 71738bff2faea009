// Settling a page call: the bridge script posts one text that carries the run's key first, then
// the command's name and its arguments as JSON (core/page_calls/page_call_text.hpp). The call is
// checked by the access rules, then goes to its command group (core/commands/group_registry.hpp)
// or to the shell's command handler; the answer travels as JSON text, [true, value] or [false,
// error text], so that no text is cut at a NUL.
#include <cstdio>
#include <exception>

#include "framework/core/app_core.hpp"
#include "framework/core/commands/group_registry.hpp"
#include "framework/page/embedded.hpp"
#include "framework/core/page_calls/page_call_text.hpp"

namespace kestrin::framework::core {
namespace {

// The command's name from its JSON text; none when it is not the JSON text of a string.
std::optional<std::string> name_of(const std::optional<std::string_view>& text) {
  if (!text) return std::nullopt;
  Result<nlohmann::json> name = parse_call_arguments(*text, 0);
  if (!name || !name->is_string()) return std::nullopt;
  return name->get<std::string>();
}

// Runs an admitted call; what a command throws (a JSON type error, say) is its error answer.
CommandResult run_call(AppCore& core, CommandCall& call) {
  const std::string not_found = "Command " + call.name + " not found";
  try {
    if (auto service_name = access::service_of(call.name)) {
      const Service* service = find_group(core, *service_name);
      std::string command = call.name.substr(call.name.find('|') + 1);
      if (!service || !service->commands.count(command)) return fail(not_found);
      call.command = command;
      return service->commands.at(command)(call);
    }
    if (!core.builder.command_handler) return fail(not_found);
    std::optional<CommandResult> handled = core.builder.command_handler(call);
    return handled ? *handled : CommandResult(fail(not_found));
  } catch (const std::exception& error) {
    return fail("Command " + call.name + " failed: " + error.what());
  }
}

}  // namespace

std::optional<CommandResult> settle_page_call(const AppHandle& app, std::string_view label,
                                              const std::string& page_url, std::string_view posted) {
  AppCore& core = *app.state;
  WindowEntry* entry = find_entry(core, label);
  if (!entry) return CommandResult(fail(window_gone_reply));
  const FramedCall framed = unframe_call(posted);
  const std::optional<std::string> command = name_of(framed.command);

  access::CallInfo info;
  info.window_label = entry->label;
  info.webview_label = entry->label;
  info.page_url = page_url;
  info.command = command.value_or("");
  // A call without the run's key did not come from the bridge script: drop it like a wrong key.
  info.key = framed.key;
  if (entry->caller_uri != info.page_url || entry->caller.address.empty()) {
    static const url::Url no_site{};
    entry->caller = access::caller_page(info.page_url, core.site ? *core.site : no_site);
    entry->caller_uri = info.page_url;
  }
  access::CheckOutcome outcome = access::check_call(core.builder.context.rules, core.bridge_key, info, entry->caller);
  if (outcome.verdict == access::Verdict::dropped) {
    std::fprintf(stderr, "%s\n", outcome.message.c_str());
    std::fflush(stderr);
    return std::nullopt;
  }
  if (!command) return fail("malformed page call: the command name is missing or not JSON text of a string");
  if (outcome.verdict == access::Verdict::refused) return fail(outcome.message);
  // The shell's recovery page carries the site's address but none of the site's code: nothing that
  // comes from it is a call of the site.
  if (entry->window && entry->window->shows_recovery_page()) return fail(access::refusal_text(info.command));

  CommandCall call;
  call.app = app;
  call.name = info.command;
  call.command = info.command;
  call.window_label = info.window_label;
  call.webview_label = info.webview_label;
  call.page_url = info.page_url;
  call.scope = std::move(outcome.scope);
  Result<nlohmann::json> parsed = parse_call_arguments(framed.args);
  if (!parsed) return fail("invalid args for command " + call.name + ": " + parsed.error());
  call.args = std::move(parsed).value();
  if (call.args.is_null()) call.args = nlohmann::json::object();
  if (!call.args.is_object()) {
    return fail("invalid args for command " + call.name + ": expected an object");
  }
  return run_call(core, call);
}

std::optional<std::string> answer_page_message(const AppHandle& app, std::string_view label,
                                               const std::string& page_url, std::string_view posted) {
  try {
    std::optional<CommandResult> result = settle_page_call(app, label, page_url, posted);
    if (!result) return std::nullopt;
    return answer_text(*result);
  } catch (const std::exception& error) {
    try {
      return answer_text(fail(std::string("the call could not be answered: ") + error.what()));
    } catch (...) {
    }
  } catch (...) {
  }
  std::fputs("kestrin: a page call could not be answered\n", stderr);
  return std::nullopt;
}

std::vector<std::string> page_scripts(const AppCore& core) {
  std::string bridge = embedded_bridge_script();
  constexpr std::string_view key_slot = "@BRIDGE_KEY@";
  for (std::size_t at = bridge.find(key_slot); at != std::string::npos;
       at = bridge.find(key_slot, at + core.bridge_key.size())) {
    bridge.replace(at, key_slot.size(), core.bridge_key);
  }
  std::vector<std::string> scripts{std::move(bridge)};
  for (const Service& service : core.builder.services)
    scripts.insert(scripts.end(), service.page_scripts.begin(), service.page_scripts.end());
  return scripts;
}

std::string answer_text(const CommandResult& result) {
  std::string text;
  if (result.ok()) {
    text = "[true,";
    append_json(text, result.value());
  } else {
    text = "[false,";
    append_json(text, nlohmann::json(result.error()));
  }
  text += ']';
  return text;
}

}  // namespace kestrin::framework::core
