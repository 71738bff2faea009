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

#include <string>
#include <vector>

#include "framework/backends/linux/glib_owners.hpp"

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

// The window a widget is in, or null (GTK 4 calls it the widget's root).
inline GtkWindow* window_of(GtkWidget* widget) {
#if KESTRIN_GTK4
  GtkRoot* root = gtk_widget_get_root(widget);
  return root && GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr;
#else
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  return GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
#endif
}

// The local paths of the files chosen in a file chooser. GTK 4 gives files: only those with a
// local path count, as the GTK 3 chooser offers no others.
inline std::vector<std::string> chosen_paths(GtkFileChooser* chooser) {
  std::vector<std::string> paths;
#if KESTRIN_GTK4
  auto chosen = adopt(gtk_file_chooser_get_files(chooser));
  const guint count = chosen ? g_list_model_get_n_items(chosen.get()) : 0;
  for (guint i = 0; i < count; ++i) {
    auto file = adopt(G_FILE(g_list_model_get_item(chosen.get(), i)));
    CharsPtr path(file ? g_file_get_path(file.get()) : nullptr);
    if (path) paths.emplace_back(path.get());
  }
#else
  StringSListPtr names(gtk_file_chooser_get_filenames(chooser));
  for (GSList* name = names.get(); name; name = name->next) paths.emplace_back(static_cast<char*>(name->data));
#endif
  return paths;
}

// Adds a filter just made to the chooser, which keeps it (on GTK 3 it takes the floating
// reference; on GTK 4 filters are plain objects and the chooser takes a reference of its own).
inline void add_new_filter(GtkFileChooser* chooser, GtkFileFilter* filter) {
#if KESTRIN_GTK4
  auto made = adopt(filter);
  gtk_file_chooser_add_filter(chooser, made.get());
#else
  gtk_file_chooser_add_filter(chooser, filter);
#endif
}

// Selects the file at `path` in the chooser.
inline void select_path(GtkFileChooser* chooser, const char* path) {
#if KESTRIN_GTK4
  auto file = adopt(g_file_new_for_path(path));
  (void)gtk_file_chooser_set_file(chooser, file.get(), nullptr);
#else
  gtk_file_chooser_select_filename(chooser, path);
#endif
}

}  // namespace kestrin::framework::gtk
