// plugin:app|… on GTK: the portable command table (framework/commands/app_commands.hpp) with the
// listeners kept in the application's record and WebKitGTK's version.
#include "framework/backends/gtk/compat/gtk_compat.hpp"

#include "framework/commands/app_commands.hpp"
#include "framework/backends/gtk/gtk_backend.hpp"
#include "framework/backends/gtk/builtin_groups.hpp"

namespace kestrin::framework {

Service app_group() {
  commands::AppOperations operations;
  operations.context = [](const AppHandle& app) -> const Context& { return framework::context(app); };
  operations.framework_version = [] {
    return std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) + "." +
           std::to_string(webkit_get_micro_version());
  };
  operations.add_listener = [](const AppHandle& app, std::string event, const std::string& webview,
                               std::uint64_t handler) {
    return core::add_listener(*app.state, std::move(event), webview, std::nullopt, handler);
  };
  operations.remove_listener = [](const AppHandle& app, std::uint64_t id, const std::string& webview) {
    core::remove_listener(*app.state, id, webview);
  };
  return commands::app_service(std::move(operations));
}

}  // namespace kestrin::framework
