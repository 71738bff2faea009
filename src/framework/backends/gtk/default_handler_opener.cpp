// The desktop's default handler for addresses, through GIO.
#include <gio/gio.h>

#include "framework/backends/gtk/gtk_backend.hpp"
#include "framework/backends/gtk/web_memory.hpp"
#include "framework/backends/gtk/web_sandbox.hpp"
#if KESTRIN_GTK4
#include "framework/backends/gtk/gtk4/gtk4_renderer_setup.hpp"
#endif

namespace kestrin::framework::gtk {

// GIO hands the address to the desktop's default handler; no shell or command line is built
// from it. The browser gets the user's environment, without what the shell set for its own web
// processes (the collector's size, and on GTK 4 the switch that runs them unconfined where the
// sandbox cannot, and the variables it set for its own drawing).
Result<void> GioOpener::open(const std::string& address) {
  auto launch = adopt(g_app_launch_context_new());
  if (const char* variable = collector_variable_set_by_shell()) g_app_launch_context_unsetenv(launch.get(), variable);
  if (const char* variable = sandbox_switch_set_by_shell()) g_app_launch_context_unsetenv(launch.get(), variable);
#if KESTRIN_GTK4
  restore_renderer_variables(launch.get());
#endif
  ErrorSlot error;
  if (!g_app_info_launch_default_for_uri(address.c_str(), launch.get(), error.out())) {
    return fail(std::string("failed to open ") + address + ": " + error.message());
  }
  return success();
}

}  // namespace kestrin::framework::gtk
