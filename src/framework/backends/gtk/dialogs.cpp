// Script dialogs (alert, confirm, prompt, leaving a page): in a window that takes focus, a GTK
// dialog modal to that window alone and titled with the product's name; a page in a window that
// never takes focus (the quick panel) gets none, each answered at once as dismissed. WebKit's
// own dialog is drawn inside the view and holds the web process that related views share, so a
// page nobody can reach would freeze every page of the run.
#include <memory>
#include <string>

#include "framework/backends/gtk/gtk_backend.hpp"
#include "framework/backends/linux/c_entry.hpp"
#include "framework/core/desktop/script_dialogs.hpp"

namespace kestrin::framework {
namespace {

using ScriptDialogPtr = gtk::Handle<WebKitScriptDialog, webkit_script_dialog_unref>;

struct DialogLink {
  AppHandle app;
  std::string label;
};

// An open dialog's page is waiting for this answer; the dialog closes it however it ends.
struct PendingDialog {
  ScriptDialogPtr script;
  GtkWidget* entry = nullptr;  // prompts only
  bool answered = false;
  PendingDialog() = default;
  PendingDialog(const PendingDialog&) = delete;
  PendingDialog& operator=(const PendingDialog&) = delete;
  ~PendingDialog() {
    if (!answered) webkit_script_dialog_close(script.get());
  }
};

ScriptDialogKind kind_of(WebKitScriptDialog* dialog) {
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT: return ScriptDialogKind::alert;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM: return ScriptDialogKind::confirm;
    case WEBKIT_SCRIPT_DIALOG_PROMPT: return ScriptDialogKind::prompt;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM: break;
  }
  return ScriptDialogKind::leaving;
}

bool is_confirmation(ScriptDialogKind kind) {
  return kind == ScriptDialogKind::confirm || kind == ScriptDialogKind::leaving;
}

// No text set for a prompt: prompt() returns null.
void answer_dismissed(WebKitScriptDialog* dialog) {
  const ScriptDialogKind kind = kind_of(dialog);
  if (is_confirmation(kind)) webkit_script_dialog_confirm_set_confirmed(dialog, dismissed_confirmation(kind));
}

void on_response(GtkDialog* gtk_dialog, gint response, gpointer data) {
  gtk::guarded("a script dialog's answer", [&] {
    auto& pending = *static_cast<PendingDialog*>(data);
    WebKitScriptDialog* script = pending.script.get();
    const bool accepted = response == GTK_RESPONSE_OK;
    const ScriptDialogKind kind = kind_of(script);
    if (is_confirmation(kind)) webkit_script_dialog_confirm_set_confirmed(script, accepted);
    else if (kind == ScriptDialogKind::prompt && accepted)
      webkit_script_dialog_prompt_set_text(script, gtk::entry_text(pending.entry));
    pending.answered = true;
    webkit_script_dialog_close(script);
  });
  gtk::destroy_window(GTK_WINDOW(gtk_dialog));
}

GtkWidget* make_dialog(const AppHandle& app, GtkWindow* parent, WebKitScriptDialog* script) {
  const ScriptDialogText text = script_dialog_text(kind_of(script), webkit_script_dialog_get_message(script));
  GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             text.question ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_OTHER,
                                             GTK_BUTTONS_NONE, "%s", text.message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), framework::context(app).product_name.c_str());
  if (!text.secondary.empty())
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.secondary.c_str());
  for (const ScriptDialogButton& button : text.buttons)
    gtk_dialog_add_button(GTK_DIALOG(dialog), button.label.c_str(), button.accepts ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  return dialog;
}

gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* script, gpointer data) {
  return gtk::guarded("the script dialog handler", TRUE, [&]() -> gboolean {
    const auto& link = *static_cast<DialogLink*>(data);
    WindowRecord* record = find_record(link.app, link.label);
    if (!record || !record->focusable) {
      answer_dismissed(script);
      return TRUE;
    }
    GtkWidget* dialog = make_dialog(link.app, record->window, script);
    auto owned = std::make_unique<PendingDialog>();
    owned->script = ScriptDialogPtr(webkit_script_dialog_ref(script));
    PendingDialog* pending = owned.get();
    if (kind_of(script) == ScriptDialogKind::prompt) {
      pending->entry = gtk_entry_new();
      if (const char* text = webkit_script_dialog_prompt_get_default_text(script)) {
        gtk::set_entry_text(pending->entry, text);
      }
      gtk_entry_set_activates_default(GTK_ENTRY(pending->entry), TRUE);
      gtk::append_shown(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), pending->entry);
    }
    // Modal to its own window only: the window and its dialogs form a group of their own, so
    // the other window keeps its input.
    if (!gtk_window_has_group(record->window)) {
      auto own_group = gtk::adopt(gtk_window_group_new());
      gtk_window_group_add_window(own_group.get(), record->window);  // the window keeps it
    }
    gtk_window_group_add_window(gtk_window_get_group(record->window), GTK_WINDOW(dialog));
    // The dialog's answer handler owns the pending answer: however the dialog goes, the page
    // gets its answer.
    gtk::connect_owned(dialog, "response", G_CALLBACK(on_response), std::move(owned));
    gtk::show_window(GTK_WINDOW(dialog));
    return TRUE;
  });
}

}  // namespace

void handle_script_dialogs(const AppHandle& app, WebKitWebView* view, const std::string& label) {
  gtk::connect_owned(view, "script-dialog", G_CALLBACK(on_script_dialog),
                     std::make_unique<DialogLink>(DialogLink{app, label}));
}

}  // namespace kestrin::framework
