// The context menu and the print dialog on GTK 4 (page_requests.cpp): WebKit's menu items name
// their GAction, not their label, and its print dialog is made modal.
#include <gtk/gtkunixprint.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "framework/backends/gtk/desktop.hpp"
#include "framework/backends/gtk/gobject.hpp"
#include "framework/backends/gtk/gtk_backend.hpp"

namespace kestrin::framework {
namespace {

// WebKit 6.0's menu items name their GAction, not their label: the labels are read from the menu
// model of the popover WebKit shows for the menu, where each item's action is its GAction's name
// in WebKit's own action group.
constexpr const char* menu_action_prefix = "webkitContextMenu.";

void read_labels(GMenuModel* model, std::map<std::string, std::string>& labels) {
  for (int i = 0; i < g_menu_model_get_n_items(model); ++i) {
    gchar* action = nullptr;
    gchar* label = nullptr;
    g_menu_model_get_item_attribute(model, i, G_MENU_ATTRIBUTE_ACTION, "s", &action);
    g_menu_model_get_item_attribute(model, i, G_MENU_ATTRIBUTE_LABEL, "s", &label);
    gtk::CharsPtr action_owner(action), label_owner(label);
    if (action && label && g_str_has_prefix(action, menu_action_prefix))
      labels[action + std::string_view(menu_action_prefix).size()] = label;
    if (auto section = gtk::adopt(g_menu_model_get_item_link(model, i, G_MENU_LINK_SECTION)))
      read_labels(section.get(), labels);
  }
}

// The labels of the context menu the view shows now, by action name; none when it shows none.
std::map<std::string, std::string> shown_menu_labels(WebKitWebView* view) {
  std::map<std::string, std::string> labels;
  for (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(view)); child;
       child = gtk_widget_get_next_sibling(child)) {
    if (!GTK_IS_POPOVER_MENU(child)) continue;
    if (GMenuModel* model = gtk_popover_menu_get_menu_model(GTK_POPOVER_MENU(child))) read_labels(model, labels);
  }
  return labels;
}

// One item of the menu about to be shown: the engine's name for it and its action's.
struct MenuItem {
  std::string action;
  std::string gaction;
};

// The menu is WebKit's own, spelling guesses, "Ignore Spelling" and "Learn Spelling" included:
// the shell shows it as it is and only lets the seams see it, once it is shown.
gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, WebKitHitTestResult*, gpointer data) {
  auto& backend = *static_cast<gtk::GtkBackend*>(data);
  const BuilderOptions* options = &backend.options.stand_ins;
  if (!options->context_menu_shown) return FALSE;
  std::vector<MenuItem> items;
  for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next) {
    auto* entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
    if (webkit_context_menu_item_is_separator(entry)) continue;
    GAction* action = webkit_context_menu_item_get_gaction(entry);
    items.push_back({context_menu_action_name(webkit_context_menu_item_get_stock_action(entry)),
                     action ? g_action_get_name(action) : ""});
  }
  // WebKit builds its popover once this signal is over.
  backend.when_idle([view = gtk::ref(view), options, items = std::move(items)] {
    std::map<std::string, std::string> labels = shown_menu_labels(view.get());
    std::vector<ContextMenuEntry> entries;
    for (const MenuItem& item : items) {
      auto label = labels.find(item.gaction);
      entries.push_back({item.action, label != labels.end() ? label->second : std::string()});
    }
    options->context_menu_shown(entries);
  });
  return FALSE;
}

// WebKit's print dialog is transient for the view's window but not modal to it: it is made
// modal as it is realized, before it maps, so that the window manager sees a modal dialog from
// its first map and the window takes no input while it is up, as every other system dialog.
// WebKit destroys the dialog a second time some while after it closed, when the first destroy
// has freed it; the backend holds the last one until the next is made, so that the second
// destroy finds a window already destroyed and does nothing.
gboolean on_widget_realized(GSignalInvocationHint*, guint count, const GValue* params, gpointer data) {
  if (count < 1) return TRUE;
  auto* object = static_cast<GObject*>(g_value_get_object(&params[0]));
  if (!GTK_IS_PRINT_UNIX_DIALOG(object)) return TRUE;
  GtkWindow* dialog = GTK_WINDOW(object);
  if (gtk_window_get_transient_for(dialog) && !gtk_window_get_modal(dialog)) gtk_window_set_modal(dialog, TRUE);
  static_cast<gtk::GtkBackend*>(data)->last_print_dialog = gtk::ref(dialog);
  return TRUE;  // stays for the run
}

void make_print_dialogs_modal(gtk::GtkBackend& backend) {
  static bool watching = false;
  if (watching) return;
  watching = true;
  // The signal exists once the widget class does; the class is GTK's for the whole run anyway.
  g_type_class_ref(GTK_TYPE_WIDGET);
  // The backend outlives every view, and the dialogs with them.
  g_signal_add_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), 0, on_widget_realized, &backend, nullptr);
}

}  // namespace

void connect_toolkit_page_requests(WebKitWebView* view, gtk::GtkBackend& backend) {
  make_print_dialogs_modal(backend);
  // The backend outlives every view.
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), &backend);
}

}  // namespace kestrin::framework
