#include "framework/core/commands/tray_commands.hpp"

#include <string>

namespace kestrin::framework {

Service tray_service(TrayTables tables, TrayHost& host) {
  Service group;
  group.name = "tray";
  for (const char* command : {"new", "get_by_id", "remove_by_id", "set_icon", "set_icon_as_template",
                              "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
                              "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"})
    group.commands[command] = [tables, &host, name = std::string(command)](CommandCall& call) -> CommandResult {
      host.follow(call.app);
      return tray_command(tables, name, call.args, call.webview_label);
    };
  return group;
}

}  // namespace kestrin::framework
