// The context menu on GTK 3: WebKit's menu items carry their labels (page_requests.cpp).
#include <string>
#include <vector>

#include "framework/backends/gtk/desktop.hpp"
#include "framework/backends/gtk/gtk_backend.hpp"

namespace kestrin::framework {
namespace {

// The menu is WebKit's own, spelling guesses, "Ignore Spelling" and "Learn Spelling" included:
// the shell shows it as it is and only lets the seams see it.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer data) {
  const auto& options = *static_cast<const BuilderOptions*>(data);
  if (!options.context_menu_shown) return FALSE;
  std::vector<ContextMenuEntry> entries;
  for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next) {
    auto* entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
    if (webkit_context_menu_item_is_separator(entry)) continue;
    std::string label;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (GtkAction* action = webkit_context_menu_item_get_action(entry)) {
      if (const char* text = gtk_action_get_label(action)) label = text;
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    entries.push_back({context_menu_action_name(webkit_context_menu_item_get_stock_action(entry)), label});
  }
  options.context_menu_shown(entries);
  return FALSE;
}

}  // namespace

void connect_toolkit_page_requests(WebKitWebView* view, gtk::GtkBackend& backend) {
  // The options live with the backend, which outlives every view.
  const BuilderOptions* options = &backend.options.stand_ins;
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), const_cast<BuilderOptions*>(options));
}

}  // namespace kestrin::framework
