// A screen reader's names on GTK 3 (ATK): set as the text without the mnemonic mark, since ATK
// leaves a field's own name empty and reads a mnemonic button's text as it is.
#include "framework/backends/gtk/accessible_names.hpp"

namespace kestrin::framework::gtk {
namespace {

void name_as_read(GtkWidget* widget, const std::string& mnemonic_text) {
  std::string plain;
  for (char c : mnemonic_text) {
    if (c != '_') plain += c;
  }
  atk_object_set_name(gtk_widget_get_accessible(widget), plain.c_str());
}

}  // namespace

void name_by_text(GtkWidget* widget, const std::string& mnemonic_text) { name_as_read(widget, mnemonic_text); }

void label_field(GtkWidget* label, GtkWidget* field, const std::string& mnemonic_text) {
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), field);  // also ATK's labelled-by relation
  name_as_read(field, mnemonic_text);
}

void name_and_describe(GtkWidget* widget, const std::string& name, const std::string& description) {
  AtkObject* accessible = gtk_widget_get_accessible(widget);
  atk_object_set_name(accessible, name.c_str());
  atk_object_set_description(accessible, description.c_str());
}

}  // namespace kestrin::framework::gtk
