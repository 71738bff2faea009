// The native side of the page-call bridge: every call is checked by the access rules, then goes
// to its service group or to the shell's command handler, and its promise is settled with a JSON
// value or an error text.
//
// The bridge script posts one text that carries the run's key first, then the command's name and
// its arguments as JSON (framework/page_call_text.hpp). It is read whole (NUL bytes included) and
// its JSON made safe before use; the answer travels as JSON text, [true, value] or
// [false, error text], so that no text is cut at a NUL.
#include <cstdio>
#include <exception>

#include "framework/access/access.hpp"
#include "framework/gtk/app_state.hpp"
#include "framework/gtk/builtin_groups.hpp"
#include "framework/gtk/recovery.hpp"
#include "framework/page_call_text.hpp"

namespace kestrin::framework {
namespace {

void answer(JSCContext* js, WebKitScriptMessageReply* reply, const CommandResult& result) {
  std::string text;
  if (result.ok()) {
    text = "[true,";
    append_json(text, result.value());
  } else {
    text = "[false,";
    append_json(text, nlohmann::json(result.error()));
  }
  text += ']';
  auto value = gtk::adopt(jsc_value_new_string(js, text.c_str()));
  webkit_script_message_reply_return_value(reply, value.get());
}

using BytesPtr = gtk::Handle<GBytes, g_bytes_unref>;

// The posted text, whole (NUL bytes included); empty when the page posted something else.
std::string_view posted_text(JSCValue* message, BytesPtr& bytes) {
  if (!message || !jsc_value_is_string(message)) return {};
  bytes.reset(jsc_value_to_string_as_bytes(message));
  gsize size = 0;
  const auto* data = static_cast<const char*>(bytes ? g_bytes_get_data(bytes.get(), &size) : nullptr);
  return data ? std::string_view(data, size) : std::string_view();
}

// The command's name from its JSON text; none when it is not the JSON text of a string.
std::optional<std::string> name_of(const std::optional<std::string_view>& text) {
  if (!text) return std::nullopt;
  Result<nlohmann::json> name = parse_call_arguments(*text, 0);
  if (!name || !name->is_string()) return std::nullopt;
  return name->get<std::string>();
}

const Service* find_service(const AppState& state, std::string_view name) {
  for (const Service& service : state.builder.services) {
    if (service.name == name) return &service;
  }
  return find_builtin_group(name);
}

// Runs an admitted call; what a command throws (a JSON type error, say) is its error answer.
CommandResult run_call(AppState& state, CommandCall& call) {
  const std::string not_found = "Command " + call.name + " not found";
  try {
    if (auto service_name = access::service_of(call.name)) {
      const Service* service = find_service(state, *service_name);
      std::string command = call.name.substr(call.name.find('|') + 1);
      if (!service || !service->commands.count(command)) return fail(not_found);
      call.command = command;
      return service->commands.at(command)(call);
    }
    if (!state.builder.command_handler) return fail(not_found);
    std::optional<CommandResult> handled = state.builder.command_handler(call);
    return handled ? *handled : CommandResult(fail(not_found));
  } catch (const std::exception& error) {
    return fail("Command " + call.name + " failed: " + error.what());
  }
}

// The answer to a call whose key was right, or none when the call is dropped.
std::optional<CommandResult> settle(const AppHandle& app, WindowRecord& record, JSCValue* message) {
  AppState& state = *app.state;
  BytesPtr bytes;
  const FramedCall framed = unframe_call(posted_text(message, bytes));
  const std::optional<std::string> command = name_of(framed.command);
  const char* page_uri = webkit_web_view_get_uri(record.web_view);

  access::CallInfo info;
  info.window_label = record.label;
  info.webview_label = record.label;
  info.page_url = page_uri ? page_uri : "";
  info.command = command.value_or("");
  // A call without the run's key did not come from the bridge script: drop it like a wrong key.
  info.key = framed.key;
  if (record.caller_uri != info.page_url || record.caller.address.empty()) {
    static const url::Url no_site{};
    record.caller = access::caller_page(info.page_url, state.site ? *state.site : no_site);
    record.caller_uri = info.page_url;
  }
  access::CheckOutcome outcome =
      access::check_call(state.builder.context.rules, state.bridge_key, info, record.caller);
  if (outcome.verdict == access::Verdict::dropped) {
    std::fprintf(stderr, "%s\n", outcome.message.c_str());
    std::fflush(stderr);
    return std::nullopt;
  }
  if (!command) return fail("malformed page call: the command name is missing or not JSON text of a string");
  if (outcome.verdict == access::Verdict::refused) return fail(outcome.message);
  // The shell's own page carries the site's address but none of the site's code: nothing that
  // comes from it is a call of the site.
  if (showing_recovery_page(record.web_view)) return fail(access::refusal_text(info.command));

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
  return run_call(state, call);
}

}  // namespace

void handle_page_message(const AppHandle& app, WindowRecord& record, JSCValue* message,
                         WebKitScriptMessageReply* reply) {
  // A dropped call's reply is let go here, unanswered: kept, each would hold memory for the rest
  // of the run (WebKit then settles the page's promise with undefined, never with an answer).
  JSCContext* js = message ? jsc_value_get_context(message) : nullptr;
  if (!js) return;
  try {
    if (std::optional<CommandResult> result = settle(app, record, message)) answer(js, reply, *result);
  } catch (const std::exception& error) {
    try {
      answer(js, reply, fail(std::string("the call could not be answered: ") + error.what()));
    } catch (...) {
      std::fputs("kestrin: a page call could not be answered\n", stderr);
    }
  } catch (...) {
    std::fputs("kestrin: a page call could not be answered\n", stderr);
  }
}

}  // namespace kestrin::framework
