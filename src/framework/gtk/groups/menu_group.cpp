// plugin:menu|…: menus that pages build, held as resources (framework/menu_model.hpp holds the
// commands' checks and answers); popups and the site's menu bar are drawn here. On this platform
// there is no application-wide menu: set_as_app_menu, like set_as_window_menu, replaces the main
// window's menu bar, and the two commands for macOS's Help and Window menus accept a menu and do
// nothing.
#include "framework/gtk/app_state.hpp"
#include "framework/gtk/builtin_groups.hpp"
#include "framework/gtk/groups/menu_widgets.hpp"
#include "framework/menu_model.hpp"

namespace kestrin::framework {
namespace {

MenuTables tables() { return {menu_table(), resource_table()}; }

CommandFn model_command(std::string command) {
  return [command](CommandCall& call) -> CommandResult {
    watch_menus(call.app);
    return menu_command(tables(), command, call.args, call.webview_label);
  };
}

CommandResult create_default(CommandCall& call) {
  watch_menus(call.app);
  std::uint64_t rid = create_default_menu(tables(), call.webview_label, framework::context(call.app).product_name);
  return nlohmann::json{{"rid", rid}, {"id", find_node(menu_table(), rid)->id}};
}

CommandResult popup(CommandCall& call) {
  watch_menus(call.app);
  auto request = popup_request(menu_table(), call.args);
  if (!request) return fail(request.error());
  auto shown = popup_menu(call.app, request->rid, request->window.value_or(call.window_label), request->at);
  if (!shown) return fail(shown.error());
  return nlohmann::json(nullptr);
}

CommandFn menu_bar(bool main_window) {
  return [main_window](CommandCall& call) -> CommandResult {
    watch_menus(call.app);
    auto request = menu_bar_request(menu_table(), call.args);
    if (!request) return fail(request.error());
    std::string window = main_window ? "main" : request->window.value_or(call.window_label);
    auto set = set_menu_bar(call.app, window, request->rid);
    if (!set) return fail(set.error());
    return nlohmann::json(nullptr);
  };
}

CommandResult macos_only(CommandCall& call) {
  auto rid = menu_rid_arg(menu_table(), call.args);
  if (!rid) return fail(rid.error());
  return nlohmann::json(nullptr);
}

}  // namespace

Service menu_group() {
  Service group;
  group.name = "menu";
  for (const char* command : {"new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "text",
                              "set_text", "is_enabled", "set_enabled", "is_checked", "set_checked",
                              "set_accelerator", "set_icon"})
    group.commands[command] = model_command(command);
  group.commands["create_default"] = create_default;
  group.commands["popup"] = popup;
  group.commands["set_as_app_menu"] = menu_bar(true);
  group.commands["set_as_window_menu"] = menu_bar(false);
  group.commands["set_as_help_menu_for_nsapp"] = macos_only;
  group.commands["set_as_windows_menu_for_nsapp"] = macos_only;
  return group;
}

}  // namespace kestrin::framework
