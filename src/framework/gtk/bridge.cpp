// The native side of the page-call bridge: every call is checked by the access rules, then goes
// to its service group or to the shell's command handler, and its promise is settled with a JSON
// value or an error text.
#include <cstdio>

#include "framework/access/access.hpp"
#include "framework/gtk/app_state.hpp"
#include "framework/gtk/builtin_groups.hpp"
#include "framework/gtk/recovery.hpp"

namespace kestrin::framework {
namespace {

void answer(JSCContext* js, WebKitScriptMessageReply* reply, const CommandResult& result) {
  if (result.ok()) {
    std::string text = result.value().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    JSCValue* value = jsc_value_new_string(js, text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
  } else {
    webkit_script_message_reply_return_error_message(reply, result.error().c_str());
  }
}

// Calls dropped for a wrong key are never settled: their replies are kept, unanswered.
std::vector<WebKitScriptMessageReply*>& unsettled() {
  static std::vector<WebKitScriptMessageReply*> replies;
  return replies;
}

const Service* find_service(const AppState& state, std::string_view name) {
  for (const Service& service : state.builder.services) {
    if (service.name == name) return &service;
  }
  return find_builtin_group(name);
}

}  // namespace

void handle_page_message(const AppHandle& app, WindowRecord& record, const std::string& body,
                         JSCContext* js, WebKitScriptMessageReply* reply) {
  AppState& state = *app.state;
  nlohmann::json message = nlohmann::json::parse(body, nullptr, false);
  const char* page_uri = webkit_web_view_get_uri(record.web_view);

  access::CallInfo info;
  info.window_label = record.label;
  info.webview_label = record.label;
  info.page_url = page_uri ? page_uri : "";
  bool well_formed = message.is_object() && message.contains("cmd") && message["cmd"].is_string() &&
                     message.contains("key") && message["key"].is_string();
  if (well_formed) {
    info.command = message["cmd"].get<std::string>();
    info.key = message["key"].get<std::string>();
  }
  // A call without the run's key did not come from the bridge script: drop it like a wrong key.
  static const url::Url no_site{};
  access::CheckOutcome outcome =
      access::check_call(state.builder.context.rules, state.site ? *state.site : no_site,
                         state.bridge_key, info);
  if (outcome.verdict == access::Verdict::dropped) {
    std::fprintf(stderr, "%s\n", outcome.message.c_str());
    std::fflush(stderr);
    unsettled().push_back(webkit_script_message_reply_ref(reply));
    return;
  }
  // The shell's own page carries the site's address but none of the site's code: nothing that
  // comes from it is a call of the site.
  if (outcome.verdict == access::Verdict::admitted && showing_recovery_page(record.web_view)) {
    answer(js, reply, fail("Command " + info.command + " not allowed by ACL"));
    return;
  }
  if (outcome.verdict == access::Verdict::refused) {
    answer(js, reply, fail(outcome.message));
    return;
  }

  CommandCall call;
  call.app = app;
  call.name = info.command;
  call.command = info.command;
  call.window_label = info.window_label;
  call.webview_label = info.webview_label;
  call.page_url = info.page_url;
  call.scope = std::move(outcome.scope);
  if (message.contains("args")) {
    call.args = message["args"];
    if (call.args.is_null()) call.args = nlohmann::json::object();
  }
  if (!call.args.is_object()) {
    answer(js, reply, fail("invalid args for command " + call.name + ": expected an object"));
    return;
  }

  const std::string not_found = "Command " + call.name + " not found";
  if (auto service_name = access::service_of(call.name)) {
    const Service* service = find_service(state, *service_name);
    std::string command = call.name.substr(call.name.find('|') + 1);
    if (!service || !service->commands.count(command)) {
      answer(js, reply, fail(not_found));
      return;
    }
    call.command = command;
    answer(js, reply, service->commands.at(command)(call));
    return;
  }
  if (!state.builder.command_handler) {
    answer(js, reply, fail(not_found));
    return;
  }
  std::optional<CommandResult> handled = state.builder.command_handler(call);
  answer(js, reply, handled ? *handled : CommandResult(fail(not_found)));
}

}  // namespace kestrin::framework
