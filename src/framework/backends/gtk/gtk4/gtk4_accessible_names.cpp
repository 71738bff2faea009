// A screen reader's names on GTK 4 (GtkAccessible): a button named by its label alone, a field by
// its labelled-by relation, never an own label property beside them (GTK 4.8 reads both).
#include "framework/backends/gtk/accessible_names.hpp"

namespace kestrin::framework::gtk {

void name_by_text(GtkWidget* widget, const std::string&) {
  gtk_accessible_reset_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL);
}

void label_field(GtkWidget* label, GtkWidget* field, const std::string&) {
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), field);
  gtk_accessible_update_relation(GTK_ACCESSIBLE(field), GTK_ACCESSIBLE_RELATION_LABELLED_BY, label, nullptr, -1);
}

void name_and_describe(GtkWidget* widget, const std::string& name, const std::string& description) {
  gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL, name.c_str(),
                                 GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, description.c_str(), -1);
}

}  // namespace kestrin::framework::gtk
