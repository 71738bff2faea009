// The toolkit pair this build of the GTK backend is compiled against, picked at configure time:
// GTK 3 with WebKitGTK 4.1, or GTK 4 with WebKitGTK 6.0. GTK's own version says which; the rest
// of the backend includes GTK and WebKit through this header (and webkit_compat.hpp for the few
// WebKit calls the two spell differently).
#pragma once

#include <gtk/gtk.h>

// True in a GTK 4 + WebKitGTK 6.0 build. What differs by more than a call lives in the files
// named for the version (gtk3/, gtk4/), not behind this test.
#define KESTRIN_GTK4 GTK_CHECK_VERSION(4, 0, 0)

#if KESTRIN_GTK4
#include <webkit/webkit.h>
#else
#include <webkit2/webkit2.h>
#endif

namespace kestrin::framework::gtk {

// A few calls GTK 4 renamed or reshaped, with the same effect on both.

// An entry's text (GTK 4 reads it through GtkEditable).
inline const char* entry_text(GtkWidget* entry) {
#if KESTRIN_GTK4
  return gtk_editable_get_text(GTK_EDITABLE(entry));
#else
  return gtk_entry_get_text(GTK_ENTRY(entry));
#endif
}

inline void set_entry_text(GtkWidget* entry, const char* text) {
#if KESTRIN_GTK4
  gtk_editable_set_text(GTK_EDITABLE(entry), text);
#else
  gtk_entry_set_text(GTK_ENTRY(entry), text);
#endif
}

// Adds `child`, shown, at the end of `box` (GTK 4 shows widgets by default).
inline void append_shown(GtkBox* box, GtkWidget* child) {
#if KESTRIN_GTK4
  gtk_box_append(box, child);
#else
  gtk_box_pack_end(box, child, FALSE, FALSE, 0);
  gtk_widget_show(child);
#endif
}

// Shows a toplevel window (GTK 4 has no show of a toplevel but its presentation).
inline void show_window(GtkWindow* window) {
#if KESTRIN_GTK4
  gtk_window_present(window);
#else
  gtk_widget_show(GTK_WIDGET(window));
#endif
}

// Destroys a toplevel window.
inline void destroy_window(GtkWindow* window) {
#if KESTRIN_GTK4
  gtk_window_destroy(window);
#else
  gtk_widget_destroy(GTK_WIDGET(window));
#endif
}

}  // namespace kestrin::framework::gtk
