// The GTK backend's keys and timers: the X11 key source and shortcut grabs (in a Wayland session
// with the desktop portal's beside them), and main-loop timers.
#include "framework/backends/gtk/gtk_backend.hpp"
#include "framework/backends/linux/main_thread.hpp"
#include "framework/backends/gtk/portal_keys.hpp"
#include "framework/backends/gtk/x11/x11_keys.hpp"

namespace kestrin::framework::gtk {

namespace {

// One portal session for the key source and the grabs, made by whichever comes first.
const std::shared_ptr<PortalKeys>& portal_of(GtkBackend& backend) {
  if (!backend.portal_asked) {
    backend.portal_asked = true;
    backend.portal = make_portal_keys(backend.options.stand_ins.portal_wait);
  }
  return backend.portal;
}

}  // namespace

KeySource& GtkBackend::key_source() {
  if (!keys) keys = with_portal(x11::make_key_source(), portal_of(*this));
  return *keys;
}

ShortcutGrabs& GtkBackend::shortcut_grabs() {
  if (!grabs) grabs = with_portal(x11::make_shortcut_grabs(), portal_of(*this));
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
