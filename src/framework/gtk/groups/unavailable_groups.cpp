// plugin:menu|… and plugin:tray|…: menus built by pages and tray icons do not exist on this
// platform's build yet; every command says so instead of pretending to work.
#include "framework/gtk/builtin_groups.hpp"

namespace kestrin::framework {
namespace {

Service unavailable(std::string name, std::initializer_list<const char*> commands) {
  Service group;
  group.name = name;
  for (const char* command : commands) {
    std::string full = "plugin:" + name + "|" + command;
    group.commands[command] = [full](CommandCall&) -> CommandResult {
      return fail(full + " is not available on this platform");
    };
  }
  return group;
}

}  // namespace

Service menu_group() {
  return unavailable("menu", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items",
                              "new", "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
                              "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
                              "set_checked", "set_enabled", "set_icon", "set_text", "text"});
}

Service tray_group() {
  return unavailable("tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
                              "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
                              "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"});
}

}  // namespace kestrin::framework
