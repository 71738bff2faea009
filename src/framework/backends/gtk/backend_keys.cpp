// The GTK backend's keys and timers: the X11 key source and shortcut grabs, and main-loop timers.
#include "framework/backends/gtk/gtk_backend.hpp"
#include "framework/backends/gtk/main_thread.hpp"
#include "framework/backends/gtk/x11/x11_keys.hpp"

namespace kestrin::framework::gtk {

KeySource& GtkBackend::key_source() {
  if (!keys) keys = x11::make_key_source();
  return *keys;
}

ShortcutGrabs& GtkBackend::shortcut_grabs() {
  if (!grabs) grabs = x11::make_shortcut_grabs();
  return *grabs;
}

Backend::TimerId GtkBackend::post_after(std::chrono::milliseconds delay, std::function<void()> task) {
  KESTRIN_REQUIRE_MAIN_THREAD();
  return add_timer(timers, delay, std::move(task));
}

void GtkBackend::cancel_timer(TimerId timer) {
  KESTRIN_REQUIRE_MAIN_THREAD();
  remove_timer(timers, timer);
}

}  // namespace kestrin::framework::gtk
