// The widget calls the shell's own prompts (the sign-in dialog, the certificate and PIN prompts)
// make that GTK 4 renamed or reshaped, each with the same effect on both toolkits. The rest of
// those prompts is written once (sign_in_dialog.cpp, certificate_prompts.cpp).
//
// Threads: main thread only.
#pragma once

#include "framework/backends/gtk/compat/gtk_compat.hpp"

namespace kestrin::framework::gtk {

// `pixels` of room on every side of what `widget` holds (GTK 4 has no container border: margins).
inline void set_border(GtkWidget* widget, int pixels) {
#if KESTRIN_GTK4
  gtk_widget_set_margin_start(widget, pixels);
  gtk_widget_set_margin_end(widget, pixels);
  gtk_widget_set_margin_top(widget, pixels);
  gtk_widget_set_margin_bottom(widget, pixels);
#else
  gtk_container_set_border_width(GTK_CONTAINER(widget), static_cast<guint>(pixels));
#endif
}

// A label that wraps its text onto more lines.
inline void wrap_label(GtkLabel* label) {
#if KESTRIN_GTK4
  gtk_label_set_wrap(label, TRUE);
#else
  gtk_label_set_line_wrap(label, TRUE);
#endif
}

// Adds `child` at the end of `box` at its own size.
inline void append_child(GtkBox* box, GtkWidget* child) {
#if KESTRIN_GTK4
  gtk_box_append(box, child);
#else
  gtk_box_pack_start(box, child, FALSE, FALSE, 0);
#endif
}

// Adds `child` at the end of a horizontal `box`, taking the row's spare width.
inline void append_widening(GtkBox* box, GtkWidget* child) {
#if KESTRIN_GTK4
  gtk_widget_set_hexpand(child, TRUE);
  gtk_box_append(box, child);
#else
  gtk_box_pack_start(box, child, TRUE, TRUE, 0);
#endif
}

// Puts `child` and all it holds, shown, into the dialog's content area (GTK 3 packs it to fill
// the area and shows what is new; GTK 4 shows widgets by default).
inline void add_content_shown(GtkDialog* dialog, GtkWidget* child) {
  GtkBox* area = GTK_BOX(gtk_dialog_get_content_area(dialog));
#if KESTRIN_GTK4
  gtk_box_append(area, child);
#else
  gtk_box_pack_start(area, child, TRUE, TRUE, 0);
  gtk_widget_show_all(child);
#endif
}

// `child` is the list row's content.
inline void set_row_child(GtkListBoxRow* row, GtkWidget* child) {
#if KESTRIN_GTK4
  gtk_list_box_row_set_child(row, child);
#else
  gtk_container_add(GTK_CONTAINER(row), child);
#endif
}

// Shows a dialog with everything in it (GTK 3 shows each widget; GTK 4 presents the window).
inline void show_with_contents(GtkWindow* window) {
#if KESTRIN_GTK4
  gtk_window_present(window);
#else
  gtk_widget_show_all(GTK_WIDGET(window));
#endif
}

// A field whose text is hidden as it is typed, asking for a password: GTK 4's password entry,
// on GTK 3 an entry with its visibility off.
inline GtkWidget* new_password_field() {
#if KESTRIN_GTK4
  return gtk_password_entry_new();
#else
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_visibility(GTK_ENTRY(entry), FALSE);
  gtk_entry_set_input_purpose(GTK_ENTRY(entry), GTK_INPUT_PURPOSE_PASSWORD);
  return entry;
#endif
}

// Return in the field activates its window's default button (on GTK 4 a property that both the
// entry and the password entry have).
inline void activates_default(GtkWidget* field) {
#if KESTRIN_GTK4
  g_object_set(field, "activates-default", TRUE, nullptr);
#else
  gtk_entry_set_activates_default(GTK_ENTRY(field), TRUE);
#endif
}

// Whether a check box is ticked.
inline bool check_box_active(GtkWidget* check_box) {
#if KESTRIN_GTK4
  return gtk_check_button_get_active(GTK_CHECK_BUTTON(check_box));
#else
  return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check_box));
#endif
}

// The widget of `window` that has the keyboard's focus when it shows.
inline void focus_in(GtkWindow* window, GtkWidget* widget) {
#if KESTRIN_GTK4
  gtk_window_set_focus(window, widget);
#else
  (void)window;
  gtk_widget_grab_focus(widget);
#endif
}

}  // namespace kestrin::framework::gtk
