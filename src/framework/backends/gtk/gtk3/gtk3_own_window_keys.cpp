// Keys that are gestures of the shell, kept from the pages of its own windows: the Fn-role key
// never reaches a page (in a focused web view it would open the page's context menu, whose
// pointer grab makes the window ignore close requests). The key watch sees the key all the
// same: it reads raw events on a connection of its own, not the window's key events.
#include "framework/backends/gtk/gtk_backend.hpp"
#include "framework/backends/gtk/x11/x11_keys.hpp"

namespace kestrin::framework {
namespace {

// The key's own symbol, whatever modifiers are held, as the key watch reads it.
bool is_fn_role_key(const GdkEventKey* key) {
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(key->window));
  guint keyval = 0;
  if (!gdk_keymap_translate_keyboard_state(keymap, key->hardware_keycode, GdkModifierType(0), 0, &keyval,
                                           nullptr, nullptr, nullptr)) {
    return key->keyval == x11::fn_keysym();
  }
  return keyval == x11::fn_keysym();
}

// Runs before the window hands the key to its focus widget (the web view), its accelerators
// and its key bindings.
gboolean on_key(GtkWidget*, GdkEventKey* key, gpointer) { return is_fn_role_key(key) ? TRUE : FALSE; }

}  // namespace

void keep_gesture_keys_from_pages(GtkWindow* window) {
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_key), nullptr);
  g_signal_connect(window, "key-release-event", G_CALLBACK(on_key), nullptr);
}

}  // namespace kestrin::framework
