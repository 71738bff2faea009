#include "framework/core/commands/menu_commands.hpp"

#include <functional>
#include <string>

#include "framework/core/menus/menu_actions.hpp"

namespace kestrin::framework {

using json = nlohmann::json;

Service menu_service(MenuTables tables, MenuHost& host) {
  Service group;
  group.name = "menu";
  auto command = [&](const char* name, std::function<CommandResult(CommandCall&)> run) {
    group.commands[name] = [&host, run = std::move(run)](CommandCall& call) {
      follow_menus(call.app);
      return run(call);
    };
  };
  for (const char* name : {"new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "text",
                           "set_text", "is_enabled", "set_enabled", "is_checked", "set_checked", "set_accelerator",
                           "set_icon"})
    command(name, [tables, name = std::string(name)](CommandCall& call) {
      return menu_command(tables, name, call.args, call.webview_label);
    });
  command("create_default", [tables](CommandCall& call) -> CommandResult {
    std::uint64_t rid = create_default_menu(tables, call.webview_label, framework::context(call.app).product_name);
    return json{{"rid", rid}, {"id", find_node(tables.menus, rid)->id}};
  });
  command("popup", [tables, &host](CommandCall& call) -> CommandResult {
    auto request = popup_request(tables.menus, call.args);
    if (!request) return fail(request.error());
    auto shown = host.popup(call.app, request->rid, request->window.value_or(call.window_label), request->at);
    if (!shown) return fail(shown.error());
    return json(nullptr);
  });
  command("set_as_app_menu", [tables, &host](CommandCall& call) -> CommandResult {
    auto request = menu_bar_request(tables.menus, call.args);
    if (!request) return fail(request.error());
    auto done = host.set_app_menu(call.app, request->rid);
    if (!done) return fail(done.error());
    return json(nullptr);
  });
  command("set_as_window_menu", [tables, &host](CommandCall& call) -> CommandResult {
    auto request = menu_bar_request(tables.menus, call.args);
    if (!request) return fail(request.error());
    auto done = host.set_window_menu(call.app, request->window.value_or(call.window_label), request->rid);
    if (!done) return fail(done.error());
    return json(nullptr);
  });
  // No follow: nothing is drawn for these before the platform shows such menus.
  group.commands["set_as_help_menu_for_nsapp"] = [tables, &host](CommandCall& call) -> CommandResult {
    auto rid = menu_rid_arg(tables.menus, call.args);
    if (!rid) return fail(rid.error());
    host.set_help_menu(call.app, *rid);
    return json(nullptr);
  };
  group.commands["set_as_windows_menu_for_nsapp"] = [tables, &host](CommandCall& call) -> CommandResult {
    auto rid = menu_rid_arg(tables.menus, call.args);
    if (!rid) return fail(rid.error());
    host.set_windows_menu(call.app, *rid);
    return json(nullptr);
  };
  return group;
}

}  // namespace kestrin::framework
