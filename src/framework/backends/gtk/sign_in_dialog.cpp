// The sign-in prompt, on GTK 3 and GTK 4 alike: each field's label is its mnemonic label and, for a
// screen reader, the field's name (accessible_names.hpp says how on each).
#include "framework/backends/gtk/sign_in_dialog.hpp"

#include <memory>
#include <string>
#include <utility>

#include "framework/backends/gtk/accessible_names.hpp"
#include "framework/backends/gtk/compat/dialog_compat.hpp"
#include "framework/backends/gtk/gobject.hpp"
#include "framework/backends/linux/c_entry.hpp"

namespace kestrin::framework {
namespace {

constexpr const char* prompt_key = "kestrin-sign-in-prompt";

struct OpenPrompt {
  std::function<void(const Credentials*)> done;
  GtkWidget* user = nullptr;
  GtkWidget* password = nullptr;
  GtkWidget* remember = nullptr;  // only where it is offered
  bool answered = false;
  OpenPrompt() = default;
  OpenPrompt(const OpenPrompt&) = delete;
  OpenPrompt& operator=(const OpenPrompt&) = delete;
  // However the dialog goes (its window closed with the main window), the request is answered.
  ~OpenPrompt() {
    if (answered) return;
    answered = true;
    gtk::guarded("a sign-in prompt that closed", [&] { done(nullptr); });
  }
};

GtkWidget* text_label(const std::string& text, bool bold = false) {
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk::wrap_label(GTK_LABEL(label));
  gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  if (bold) {
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
    gtk_label_set_attributes(GTK_LABEL(label), attributes);
    pango_attr_list_unref(attributes);
  }
  return label;
}

// `field` (an entry or a password field), holding `value`, on the grid's row beside its label.
GtkWidget* labelled_field(GtkGrid* grid, int row, const std::string& label_text, GtkWidget* field,
                          const std::string& value) {
  GtkWidget* label = gtk_label_new_with_mnemonic(label_text.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 1);
  gtk::set_entry_text(field, value.c_str());
  gtk::activates_default(field);
  gtk_widget_set_hexpand(field, TRUE);
  gtk::label_field(label, field, label_text);
  gtk_grid_attach(grid, label, 0, row, 1, 1);
  gtk_grid_attach(grid, field, 1, row, 1, 1);
  return field;
}

void on_response(GtkDialog* dialog, gint response, gpointer data) {
  auto& prompt = *static_cast<OpenPrompt*>(data);
  if (!prompt.answered) {
    prompt.answered = true;
    gtk::guarded("a sign-in prompt's answer", [&] {
      if (response == GTK_RESPONSE_OK) {
        Credentials credentials;
        credentials.user = gtk::entry_text(prompt.user);
        credentials.password = gtk::entry_text(prompt.password);
        credentials.remember = prompt.remember && gtk::check_box_active(prompt.remember);
        gtk::set_entry_text(prompt.password, "");
        prompt.done(&credentials);
      } else {
        prompt.done(nullptr);
      }
    });
  }
  gtk::destroy_window(GTK_WINDOW(dialog));
}

}  // namespace

GtkWidget* open_sign_in_dialog(GtkWindow* parent, const SignInDialogContent& content,
                               std::function<void(const Credentials*)> done) {
  const SignInText& text = content.text;
  GtkWidget* dialog = gtk_dialog_new_with_buttons(
      text.title.c_str(), parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      text.cancel_label.c_str(), GTK_RESPONSE_CANCEL, text.sign_in_label.c_str(), GTK_RESPONSE_OK, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  gtk::name_by_text(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL), text.cancel_label);
  gtk::name_by_text(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK), text.sign_in_label);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);

  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 8);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
  gtk::set_border(grid, 12);
  int row = 0;
  auto line = [&](const std::string& words, bool bold = false) {
    if (words.empty()) return;
    gtk_grid_attach(GTK_GRID(grid), text_label(words, bold), 0, row++, 2, 1);
  };
  line(text.heading, true);
  line(text.realm);
  line(text.retry, true);
  line(text.warning);

  auto owned = std::make_unique<OpenPrompt>();
  OpenPrompt* prompt = owned.get();
  prompt->done = std::move(done);
  prompt->user = labelled_field(GTK_GRID(grid), row++, text.user_label, gtk_entry_new(), content.user);
  prompt->password =
      labelled_field(GTK_GRID(grid), row++, text.password_label, gtk::new_password_field(), content.password);
  if (content.offer_remember) {
    prompt->remember = gtk_check_button_new_with_mnemonic(text.remember_label.c_str());
    gtk::name_by_text(prompt->remember, text.remember_label);
    gtk_grid_attach(GTK_GRID(grid), prompt->remember, 1, row++, 1, 1);
  }
  gtk::add_content_shown(GTK_DIALOG(dialog), grid);

  // Modal to the main window only: it and its dialogs form a group of their own, so the quick
  // panel keeps its gestures.
  if (parent) {
    if (!gtk_window_has_group(parent)) {
      auto own_group = gtk::adopt(gtk_window_group_new());
      gtk_window_group_add_window(own_group.get(), parent);
    }
    gtk_window_group_add_window(gtk_window_get_group(parent), GTK_WINDOW(dialog));
  }
  g_object_set_data(G_OBJECT(dialog), prompt_key, prompt);
  gtk::connect_owned(dialog, "response", G_CALLBACK(on_response), std::move(owned));
  gtk::focus_in(GTK_WINDOW(dialog), content.user.empty() ? prompt->user : prompt->password);
  gtk_window_present(GTK_WINDOW(dialog));
  return dialog;
}

void close_sign_in_dialog(GtkWidget* dialog) {
  if (auto* prompt = static_cast<OpenPrompt*>(g_object_get_data(G_OBJECT(dialog), prompt_key))) prompt->answered = true;
  gtk::destroy_window(GTK_WINDOW(dialog));
}

}  // namespace kestrin::framework
