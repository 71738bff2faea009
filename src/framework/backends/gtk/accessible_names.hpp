// The names a screen reader reads for the shell's own prompts (the sign-in dialog, the
// certificate and PIN prompts): a button by its text, a field by its label, each said once and
// without the mnemonic mark; a list's row by the name and description it is given. Written per toolkit (gtk3/gtk3_accessible_names.cpp: ATK leaves a
// field's own name empty and reads a mnemonic button's text as it is; gtk4/gtk4_accessible_names.cpp:
// GTK 4.8 also names a mnemonic button by its marked text, and reads both: "_Cancel Cancel").
//
// Threads: main thread only.
#pragma once

#include <string>

#include "framework/backends/gtk/compat/gtk_compat.hpp"

namespace kestrin::framework::gtk {

// A button or check box whose text is mnemonic_text (its mnemonic mark, if any, included).
void name_by_text(GtkWidget* widget, const std::string& mnemonic_text);

// field is labelled by label (its mnemonic label, text mnemonic_text): focus and name both.
void label_field(GtkWidget* label, GtkWidget* field, const std::string& mnemonic_text);

// A widget without text of its own (a list's row) named `name` and described by `description`.
void name_and_describe(GtkWidget* widget, const std::string& name, const std::string& description);

}  // namespace kestrin::framework::gtk
