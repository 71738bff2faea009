#include "framework/backends/gtk/gtk4/gtk4_menu_focus.hpp"

#include <memory>

#include "framework/backends/gtk/gobject.hpp"

namespace kestrin::framework {
namespace {

inline void drop_ref(GObject* object) { g_object_unref(object); }
using StrongRef = gtk::Handle<GObject, drop_ref>;

// An object held weakly: the focus is never given to a widget, nor looked for in a window,
// that has gone.
class WeakObject {
 public:
  explicit WeakObject(gpointer object = nullptr) { g_weak_ref_init(&ref_, object); }
  ~WeakObject() { g_weak_ref_clear(&ref_); }
  WeakObject(const WeakObject&) = delete;
  WeakObject& operator=(const WeakObject&) = delete;

  void set(gpointer object) { g_weak_ref_set(&ref_, object); }
  StrongRef get() { return StrongRef(static_cast<GObject*>(g_weak_ref_get(&ref_))); }

 private:
  GWeakRef ref_;
};

// What a window knows of its focus: the last widget outside its menus that held it, and whether
// a look at where the focus is left is already due.
struct WindowFocus {
  WeakObject last;
  bool look_due = false;
};
constexpr const char* window_key = "kestrin-window-focus";
constexpr const char* menu_key = "kestrin-menu-gives-focus-back";

WindowFocus* record_of(GtkWindow* window) {
  return static_cast<WindowFocus*>(g_object_get_data(G_OBJECT(window), window_key));
}

// Whether a popover under `widget` is open (one of a menu bar's menus).
bool has_open_popover(GtkWidget* widget) {
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
    if (GTK_IS_POPOVER(child) ? gtk_widget_get_mapped(child) : has_open_popover(child)) return true;
  }
  return false;
}

enum class FocusPlace {
  own,        // a widget of the window's own (a web view, a dialog's field)
  open_menu,  // inside an open menu, or a menu bar one of whose menus is open
  left_over,  // none, a closed menu's, or a menu bar's with none of its menus open
};

FocusPlace place_of(GtkWidget* focus) {
  if (!focus) return FocusPlace::left_over;
  if (GtkWidget* menu = gtk_widget_get_ancestor(focus, GTK_TYPE_POPOVER_MENU))
    return gtk_widget_get_mapped(menu) ? FocusPlace::open_menu : FocusPlace::left_over;
  if (GtkWidget* bar = gtk_widget_get_ancestor(focus, GTK_TYPE_POPOVER_MENU_BAR))
    return has_open_popover(bar) ? FocusPlace::open_menu : FocusPlace::left_over;
  return FocusPlace::own;
}

// A focus left over by a menu goes back to the widget that held it before.
void give_back(GtkWindow* window, WindowFocus& record) {
  if (place_of(gtk_root_get_focus(GTK_ROOT(window))) != FocusPlace::left_over) return;
  StrongRef last = record.last.get();
  if (!last) return;
  GtkWidget* widget = GTK_WIDGET(last.get());
  if (gtk_widget_get_root(widget) != GTK_ROOT(window) || !gtk_widget_get_mapped(widget)) return;
  gtk_widget_grab_focus(widget);
}

gboolean on_look_due(gpointer data) {
  StrongRef window = static_cast<WeakObject*>(data)->get();
  if (!window) return G_SOURCE_REMOVE;
  if (WindowFocus* record = record_of(GTK_WINDOW(window.get()))) {
    record->look_due = false;
    give_back(GTK_WINDOW(window.get()), *record);
  }
  return G_SOURCE_REMOVE;
}

// Looks once the work at hand is over (GTK may still be moving the focus, or opening the next
// menu of a bar), but before the next input event, so that no key goes astray.
void look_soon(GtkWindow* window) {
  WindowFocus* record = record_of(window);
  if (!record || record->look_due) return;
  record->look_due = true;
  g_idle_add_full(G_PRIORITY_HIGH, on_look_due, new WeakObject(window), gtk::delete_as<WeakObject>);
}

void on_window_focus(GtkWindow* window, GParamSpec*, gpointer) {
  WindowFocus* record = record_of(window);
  if (!record) return;
  GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window));
  switch (place_of(focus)) {
    case FocusPlace::own:
      record->last.set(focus);
      break;
    case FocusPlace::open_menu:
      break;
    case FocusPlace::left_over:
      look_soon(window);
      break;
  }
}

// GTK 4 may leave the focus in a menu that has closed, without a word of it.
void on_menu_closed(GtkWidget* menu, gpointer) {
  GtkRoot* root = gtk_widget_get_root(menu);
  if (root && GTK_IS_WINDOW(root)) look_soon(GTK_WINDOW(root));
}

}  // namespace

void follow_window_focus(GtkWindow* window) {
  if (record_of(window)) return;
  WindowFocus* record = gtk::attach_owned(window, window_key, std::make_unique<WindowFocus>());
  GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window));
  if (place_of(focus) == FocusPlace::own) record->last.set(focus);
  g_signal_connect(window, "notify::focus-widget", G_CALLBACK(on_window_focus), nullptr);
}

void give_focus_back_after(GtkWidget* menu) {
  if (g_object_get_data(G_OBJECT(menu), menu_key)) return;
  g_object_set_data(G_OBJECT(menu), menu_key, GINT_TO_POINTER(1));
  g_signal_connect(menu, "closed", G_CALLBACK(on_menu_closed), nullptr);
  g_signal_connect(menu, "hide", G_CALLBACK(on_menu_closed), nullptr);
}

}  // namespace kestrin::framework
