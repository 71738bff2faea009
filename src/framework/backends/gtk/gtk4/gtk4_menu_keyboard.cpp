#include "framework/backends/gtk/gtk4/gtk4_menu_keyboard.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "framework/backends/gtk/gobject.hpp"
#include "framework/backends/gtk/gtk4/gtk4_menu_focus.hpp"

namespace kestrin::framework {
namespace {

// What a menu knows of its keyboard: whether it has opened and no key or pointer has chosen an
// item since, and where the pointer was last seen over it. Kept on the menu once it is watched.
struct MenuKeys {
  bool fresh = false;
  bool pointer_seen = false;
  double x = 0, y = 0;
};
constexpr const char* keys_key = "kestrin-menu-keys";

MenuKeys* keys_of(GtkWidget* menu) { return static_cast<MenuKeys*>(g_object_get_data(G_OBJECT(menu), keys_key)); }
bool is_fresh(GtkWidget* menu) {
  MenuKeys* keys = keys_of(menu);
  return keys && keys->fresh;
}
void set_fresh(GtkWidget* menu, bool fresh) {
  if (MenuKeys* keys = keys_of(menu)) keys->fresh = fresh;
}

bool is_down(guint key) { return key == GDK_KEY_Down || key == GDK_KEY_KP_Down; }
bool chooses(guint key) {
  return key == GDK_KEY_Return || key == GDK_KEY_KP_Enter || key == GDK_KEY_ISO_Enter || key == GDK_KEY_space ||
         key == GDK_KEY_KP_Space;
}
bool is_modifier(guint key) {
  switch (key) {
    case GDK_KEY_Shift_L: case GDK_KEY_Shift_R: case GDK_KEY_Control_L: case GDK_KEY_Control_R:
    case GDK_KEY_Alt_L: case GDK_KEY_Alt_R: case GDK_KEY_Super_L: case GDK_KEY_Super_R:
    case GDK_KEY_Meta_L: case GDK_KEY_Meta_R: case GDK_KEY_ISO_Level3_Shift: case GDK_KEY_Caps_Lock:
    case GDK_KEY_Num_Lock:
      return true;
    default:
      return false;
  }
}

// A closed menu's key is its window's, as if the menu had never held the keyboard: the window's
// own keys (mnemonics, shortcuts) first, then its focused widget's.
gboolean forward_to_window(GtkEventControllerKey* keys, GtkWidget* menu) {
  GtkRoot* root = gtk_widget_get_root(menu);
  if (!root) return FALSE;
  if (gtk_event_controller_key_forward(keys, GTK_WIDGET(root))) return TRUE;
  GtkWidget* focus = gtk_root_get_focus(root);
  if (!focus || focus == menu || gtk_widget_is_ancestor(focus, menu)) return FALSE;
  return gtk_event_controller_key_forward(keys, focus);
}

void on_key_released(GtkEventControllerKey* keys, guint, guint, GdkModifierType, gpointer) {
  GtkWidget* menu = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(keys));
  if (!gtk_widget_get_mapped(menu)) (void)forward_to_window(keys, menu);
}

// Before the menu's own keys: the first Down is the move onto the first item, which GTK has
// already made; a choosing key with no item chosen yet does nothing. Any other key goes to the
// menu and ends the fresh state (an arrow, a mnemonic, Escape).
gboolean on_key(GtkEventControllerKey* keys, guint key, guint, GdkModifierType, gpointer) {
  GtkWidget* menu = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(keys));
  if (!gtk_widget_get_mapped(menu)) return forward_to_window(keys, menu);
  if (!is_fresh(menu) || is_modifier(key)) return FALSE;
  if (chooses(key)) return TRUE;
  set_fresh(menu, false);
  return is_down(key) ? TRUE : FALSE;
}

// The pointer moved over the menu chooses the item under it, as it does in any menu; a menu
// that opens under a pointer at rest hears motions at one place, which choose nothing.
void on_motion(GtkEventControllerMotion* motion, double x, double y, gpointer) {
  MenuKeys* keys = keys_of(gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(motion)));
  if (!keys) return;
  if (keys->pointer_seen && (x != keys->x || y != keys->y)) keys->fresh = false;
  keys->pointer_seen = true;
  keys->x = x;
  keys->y = y;
}

// An open menu keeps the keyboard. GTK 4 moves the focus out of a menu that opens under the
// pointer (to the window's first focusable widget, a menu bar's item) as the pointer's place
// is worked out again, and the menu, still open and holding the keyboard, then hears no key.
void on_window_focus(GtkRoot* root, GParamSpec*, gpointer data) {
  GtkWidget* menu = GTK_WIDGET(data);
  if (!gtk_widget_get_mapped(menu)) return;
  GtkWidget* focus = gtk_root_get_focus(root);
  if (focus && (focus == menu || gtk_widget_is_ancestor(focus, menu))) return;
  gtk_widget_child_focus(menu, GTK_DIR_TAB_FORWARD);
}

void watch(GtkWidget* menu) {
  if (keys_of(menu)) return;
  gtk::attach_owned(menu, keys_key, std::make_unique<MenuKeys>());
  // Ends with whichever goes first.
  if (GtkRoot* root = gtk_widget_get_root(menu))
    g_signal_connect_object(root, "notify::focus-widget", G_CALLBACK(on_window_focus), menu, GConnectFlags(0));
  GtkEventController* keys = gtk_event_controller_key_new();
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  g_signal_connect(keys, "key-pressed", G_CALLBACK(on_key), nullptr);
  g_signal_connect(keys, "key-released", G_CALLBACK(on_key_released), nullptr);
  gtk_widget_add_controller(menu, keys);  // the menu owns its controllers
  GtkEventController* motion = gtk_event_controller_motion_new();
  g_signal_connect(motion, "enter", G_CALLBACK(on_motion), nullptr);
  g_signal_connect(motion, "motion", G_CALLBACK(on_motion), nullptr);
  gtk_widget_add_controller(menu, motion);
}

// Runs for every widget shown; a hook rather than a handler, since the menus of a bar and of a
// web view are made inside GTK and WebKit.
gboolean on_widget_shown(GSignalInvocationHint*, guint count, const GValue* params, gpointer) {
  if (count < 1) return TRUE;
  auto* object = static_cast<GObject*>(g_value_get_object(&params[0]));
  if (GTK_IS_WINDOW(object)) follow_window_focus(GTK_WINDOW(object));
  if (!GTK_IS_POPOVER_MENU(object)) return TRUE;
  GtkWidget* menu = GTK_WIDGET(object);
  give_focus_back_after(menu);
  GtkWidget* parent = gtk_widget_get_parent(menu);
  // A submenu of a menu keeps its first item.
  if (parent && gtk_widget_get_ancestor(parent, GTK_TYPE_POPOVER_MENU)) return TRUE;
  watch(menu);
  *keys_of(menu) = MenuKeys{true, false, 0, 0};
  return TRUE;  // stays for the run
}

}  // namespace

void watch_menu_keyboards() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  // The signal exists once the widget class does; the class is GTK's for the whole run anyway.
  g_type_class_ref(GTK_TYPE_WIDGET);
  g_signal_add_emission_hook(g_signal_lookup("show", GTK_TYPE_WIDGET), 0, on_widget_shown, nullptr, nullptr);
}

}  // namespace kestrin::framework
