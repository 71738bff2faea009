// The sign-in prompt with GTK 3's widgets: each field's label is its mnemonic label, which also
// gives the field its accessible name (ATK's labelled-by relation).
#include "framework/backends/gtk/sign_in_dialog.hpp"

#include <memory>
#include <string>
#include <utility>

#include "framework/backends/gtk/accessible_names.hpp"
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
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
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

GtkWidget* labelled_entry(GtkGrid* grid, int row, const std::string& label_text, const std::string& value) {
  GtkWidget* label = gtk_label_new_with_mnemonic(label_text.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 1);
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_text(GTK_ENTRY(entry), value.c_str());
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_widget_set_hexpand(entry, TRUE);
  gtk::label_field(label, entry, label_text);
  gtk_grid_attach(grid, label, 0, row, 1, 1);
  gtk_grid_attach(grid, entry, 1, row, 1, 1);
  return entry;
}

void on_response(GtkDialog* dialog, gint response, gpointer data) {
  auto& prompt = *static_cast<OpenPrompt*>(data);
  if (!prompt.answered) {
    prompt.answered = true;
    gtk::guarded("a sign-in prompt's answer", [&] {
      if (response == GTK_RESPONSE_OK) {
        Credentials credentials;
        credentials.user = gtk_entry_get_text(GTK_ENTRY(prompt.user));
        credentials.password = gtk_entry_get_text(GTK_ENTRY(prompt.password));
        credentials.remember = prompt.remember && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(prompt.remember));
        gtk_entry_set_text(GTK_ENTRY(prompt.password), "");
        prompt.done(&credentials);
      } else {
        prompt.done(nullptr);
      }
    });
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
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
  gtk_container_set_border_width(GTK_CONTAINER(grid), 12);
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
  prompt->user = labelled_entry(GTK_GRID(grid), row++, text.user_label, content.user);
  prompt->password = labelled_entry(GTK_GRID(grid), row++, text.password_label, content.password);
  gtk_entry_set_visibility(GTK_ENTRY(prompt->password), FALSE);
  gtk_entry_set_input_purpose(GTK_ENTRY(prompt->password), GTK_INPUT_PURPOSE_PASSWORD);
  if (content.offer_remember) {
    prompt->remember = gtk_check_button_new_with_mnemonic(text.remember_label.c_str());
    gtk::name_by_text(prompt->remember, text.remember_label);
    gtk_grid_attach(GTK_GRID(grid), prompt->remember, 1, row++, 1, 1);
  }
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), grid, TRUE, TRUE, 0);
  gtk_widget_show_all(grid);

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
  gtk_widget_grab_focus(content.user.empty() ? prompt->user : prompt->password);
  gtk_window_present(GTK_WINDOW(dialog));
  return dialog;
}

void close_sign_in_dialog(GtkWidget* dialog) {
  if (auto* prompt = static_cast<OpenPrompt*>(g_object_get_data(G_OBJECT(dialog), prompt_key))) prompt->answered = true;
  gtk_widget_destroy(dialog);
}

}  // namespace kestrin::framework
