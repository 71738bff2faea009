// The standard menu: on Linux a menu bar in the main window, drawn from the portable standard
// menu (create_default_menu) by the code that draws pages' menus.
#include "framework/backends/gtk/gtk_backend.hpp"
#include "framework/backends/gtk/groups/menu_widgets.hpp"
#include "framework/backends/gtk/gobject.hpp"

namespace kestrin::framework {

void install_standard_menu(const AppHandle& app, WindowRecord& record) {
  // Only the main window carries the menu bar; on macOS it is the system's.
  if (record.label != main_window_label) return;
  auto accel = gtk::adopt(gtk_accel_group_new());
  gtk_window_add_accel_group(record.window, accel.get());  // the window keeps it
  record.menu_bar = build_standard_menu_bar(app, record.label, accel.get());
}

void request_close(GtkWindow* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  if (!gdk_window) return;
  gtk::EventPtr event(gdk_event_new(GDK_DELETE));
  event->any.window = GDK_WINDOW(g_object_ref(gdk_window));  // the event's own, freed with it
  event->any.send_event = TRUE;
  gtk_main_do_event(event.get());
}

}  // namespace kestrin::framework
