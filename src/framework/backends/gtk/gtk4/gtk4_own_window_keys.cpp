// Keys that are gestures of the shell, kept from the pages of its own windows: the Fn-role key
// never reaches a page (in a focused web view it would open the page's context menu, whose
// pointer grab makes the window ignore close requests). The key watch sees the key all the
// same: it reads raw events on a connection of its own, not the window's key events.
#include "framework/backends/gtk/gtk_backend.hpp"
#include "framework/backends/gtk/x11/x11_keys.hpp"

namespace kestrin::framework {
namespace {

// The key's own symbol, whatever modifiers are held, as the key watch reads it.
bool is_fn_role_key(GdkEvent* key) {
  guint keyval = 0;
  if (!gdk_display_translate_key(gdk_event_get_display(key), gdk_key_event_get_keycode(key), GdkModifierType(0), 0,
                                 &keyval, nullptr, nullptr, nullptr)) {
    return gdk_key_event_get_keyval(key) == x11::fn_keysym();
  }
  return keyval == x11::fn_keysym();
}

// A legacy controller, not a key controller: a key controller's release cannot be stopped, and
// a release that reached the page without its press would still be the page's.
gboolean on_event(GtkEventControllerLegacy*, GdkEvent* event, gpointer) {
  const GdkEventType type = gdk_event_get_event_type(event);
  if (type != GDK_KEY_PRESS && type != GDK_KEY_RELEASE) return FALSE;
  return is_fn_role_key(event) ? TRUE : FALSE;
}

}  // namespace

void keep_gesture_keys_from_pages(GtkWindow* window) {
  // In the capture phase on the window, it runs before the key travels down to the focus widget
  // (the web view) and its key bindings.
  GtkEventController* controller = gtk_event_controller_legacy_new();
  gtk_event_controller_set_propagation_phase(controller, GTK_PHASE_CAPTURE);
  g_signal_connect(controller, "event", G_CALLBACK(on_event), nullptr);
  gtk_widget_add_controller(GTK_WIDGET(window), controller);  // the window owns it
}

}  // namespace kestrin::framework
