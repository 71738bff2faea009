// The product's definitions of the build-time seams.
#include <gio/gio.h>

#include "framework/backends/gtk/gobject.hpp"
#include "framework/backends/gtk/web_memory.hpp"
#include "framework/api/opener.hpp"
#include "framework/api/seams.hpp"

namespace kestrin::framework {

bool mock_capture_devices() { return false; }

// GIO hands the address to the desktop's default handler; no shell or command line is built
// from it. The browser gets the user's environment, without what the shell set for its own web
// processes.
Result<void> open_with_default_handler(const std::string& address) {
  auto launch = gtk::adopt(g_app_launch_context_new());
  if (const char* variable = collector_variable_set_by_shell()) g_app_launch_context_unsetenv(launch.get(), variable);
  gtk::ErrorSlot error;
  if (!g_app_info_launch_default_for_uri(address.c_str(), launch.get(), error.out())) {
    return fail(std::string("failed to open ") + address + ": " + error.message());
  }
  return success();
}

}  // namespace kestrin::framework
