// The certificate and PIN prompts, on GTK 3 and GTK 4 alike: GtkDialogs modal to their own window's
// group, their fields named for assistive technology through their labels.
#include "framework/backends/gtk/certificate_prompts.hpp"

#include <cstring>
#include <memory>

#include "framework/backends/gtk/accessible_names.hpp"
#include "framework/backends/gtk/compat/dialog_compat.hpp"
#include "framework/backends/gtk/gobject.hpp"
#include "framework/backends/linux/c_entry.hpp"

namespace kestrin::framework {
namespace {

struct ChoicePrompt {
  CertificateChoiceDone done;
  GtkListBox* list = nullptr;
};

struct PinPrompt {
  PinDone done;
  GtkEntry* entry = nullptr;
};

// Modal to its own window only: the window and its dialogs form a group of their own, so the
// other windows keep their input.
GtkWidget* new_dialog(GtkWindow* parent, const std::string& title) {
  GtkWidget* dialog = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  if (parent) {
    gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
    if (!gtk_window_has_group(parent)) {
      auto own_group = gtk::adopt(gtk_window_group_new());
      gtk_window_group_add_window(own_group.get(), parent);  // the window keeps it
    }
    gtk_window_group_add_window(gtk_window_get_group(parent), GTK_WINDOW(dialog));
  }
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk::set_border(area, 12);
  gtk_box_set_spacing(GTK_BOX(area), 8);
  return dialog;
}

GtkWidget* add_text(GtkWidget* dialog, const std::string& text, bool bold = false) {
  GtkWidget* label = gtk_label_new(nullptr);
  if (bold) {
    gtk::CharsPtr markup(g_markup_printf_escaped("<b>%s</b>", text.c_str()));
    gtk_label_set_markup(GTK_LABEL(label), markup.get());
  } else {
    gtk_label_set_text(GTK_LABEL(label), text.c_str());
  }
  gtk::wrap_label(GTK_LABEL(label));
  gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk::append_child(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), label);
  return label;
}

void on_choice_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* prompt = static_cast<ChoicePrompt*>(data);
  std::optional<std::size_t> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (GtkListBoxRow* row = gtk_list_box_get_selected_row(prompt->list)) chosen = gtk_list_box_row_get_index(row);
  }
  CertificateChoiceDone done = std::move(prompt->done);
  prompt->done = nullptr;
  gtk::destroy_window(GTK_WINDOW(dialog));
  gtk::guarded("the certificate prompt's answer", [&] {
    if (done) done(chosen);
  });
}

void on_row_activated(GtkListBox*, GtkListBoxRow*, gpointer dialog) {
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
}

void on_pin_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* prompt = static_cast<PinPrompt*>(data);
  PinDone done = std::move(prompt->done);
  prompt->done = nullptr;
  gtk::guarded("the PIN prompt's answer", [&] {
    if (done) done(response == GTK_RESPONSE_ACCEPT ? gtk::entry_text(GTK_WIDGET(prompt->entry)) : nullptr);
  });
  // The PIN goes no further: the field's buffer is emptied before the dialog goes.
  gtk_entry_buffer_delete_text(gtk_entry_get_buffer(prompt->entry), 0, -1);
  gtk::destroy_window(GTK_WINDOW(dialog));
}

}  // namespace

GtkWindow* show_certificate_prompt(GtkWindow* parent, const std::string& product, const CertificatePromptText& text,
                                   const std::vector<CertificateLine>& lines, CertificateChoiceDone done) {
  GtkWidget* dialog = new_dialog(parent, text.title + " \u2014 " + product);
  add_text(dialog, text.title, true);
  add_text(dialog, text.message);
  GtkWidget* list = nullptr;
  if (!lines.empty()) {
    GtkWidget* heading = gtk_label_new_with_mnemonic("_Certificates");
    gtk_label_set_xalign(GTK_LABEL(heading), 0);
    list = gtk_list_box_new();
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_BROWSE);
    gtk::label_field(heading, list, "_Certificates");
    for (const CertificateLine& line : lines) {
      GtkWidget* label = gtk_label_new(line.label.c_str());
      gtk_label_set_xalign(GTK_LABEL(label), 0);
      gtk_widget_set_margin_start(label, 6);
      gtk_widget_set_margin_end(label, 6);
      gtk_widget_set_margin_top(label, 4);
      gtk_widget_set_margin_bottom(label, 4);
      gtk_widget_set_tooltip_text(label, line.description.c_str());
      GtkWidget* row = gtk_list_box_row_new();
      gtk::set_row_child(GTK_LIST_BOX_ROW(row), label);
      gtk::name_and_describe(row, line.label, line.description);
      gtk_list_box_insert(GTK_LIST_BOX(list), row, -1);
    }
    GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    gtk::append_child(GTK_BOX(area), heading);
    gtk::append_child(GTK_BOX(area), list);
  }
  add_text(dialog, text.note);
  gtk::name_by_text(gtk_dialog_add_button(GTK_DIALOG(dialog), text.none.c_str(), GTK_RESPONSE_REJECT), text.none);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);  // none to choose from
  if (list) {
    gtk::name_by_text(gtk_dialog_add_button(GTK_DIALOG(dialog), text.choose.c_str(), GTK_RESPONSE_ACCEPT), text.choose);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_list_box_select_row(GTK_LIST_BOX(list), gtk_list_box_get_row_at_index(GTK_LIST_BOX(list), 0));
    g_signal_connect(list, "row-activated", G_CALLBACK(on_row_activated), dialog);
  }
  auto prompt = std::make_unique<ChoicePrompt>();
  prompt->done = std::move(done);
  prompt->list = list ? GTK_LIST_BOX(list) : nullptr;
  gtk::connect_owned(dialog, "response", G_CALLBACK(on_choice_response), std::move(prompt));
  gtk::show_with_contents(GTK_WINDOW(dialog));
  if (list) {
    gtk_widget_grab_focus(GTK_WIDGET(gtk_list_box_get_row_at_index(GTK_LIST_BOX(list), 0)));
  }
  return GTK_WINDOW(dialog);
}

GtkWindow* show_pin_prompt(GtkWindow* parent, const std::string& product, const PinPromptText& text, PinDone done) {
  GtkWidget* dialog = new_dialog(parent, text.title + " \u2014 " + product);
  add_text(dialog, text.title, true);
  add_text(dialog, text.message);
  if (!text.warning.empty()) add_text(dialog, text.warning, true);
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* label = gtk_label_new_with_mnemonic(("_" + text.field_label).c_str());
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_visibility(GTK_ENTRY(entry), FALSE);
  gtk_entry_set_input_purpose(GTK_ENTRY(entry), GTK_INPUT_PURPOSE_PIN);
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk::label_field(label, entry, "_" + text.field_label);  // what a screen reader calls it
  gtk::append_child(GTK_BOX(row), label);
  gtk::append_widening(GTK_BOX(row), entry);
  gtk::append_child(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), row);
  gtk::name_by_text(gtk_dialog_add_button(GTK_DIALOG(dialog), text.cancel.c_str(), GTK_RESPONSE_CANCEL), text.cancel);
  gtk::name_by_text(gtk_dialog_add_button(GTK_DIALOG(dialog), text.confirm.c_str(), GTK_RESPONSE_ACCEPT), text.confirm);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  auto prompt = std::make_unique<PinPrompt>();
  prompt->done = std::move(done);
  prompt->entry = GTK_ENTRY(entry);
  gtk::connect_owned(dialog, "response", G_CALLBACK(on_pin_response), std::move(prompt));
  gtk::show_with_contents(GTK_WINDOW(dialog));
  gtk_widget_grab_focus(entry);
  return GTK_WINDOW(dialog);
}

void close_prompt(GtkWindow* prompt) {
  // A dialog destroyed gives no response: its done never runs.
  if (prompt) gtk::destroy_window(prompt);
}

}  // namespace kestrin::framework
