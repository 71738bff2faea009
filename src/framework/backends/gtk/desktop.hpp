// Everyday desktop behaviour of the web views: spell checking in the user's languages, printing,
// file choosers, context menus and page zoom. Main thread only.
#pragma once

#include <string>

#include "framework/backends/gtk/compat/gtk_compat.hpp"

#include "framework/api/app.hpp"
#include "framework/core/desktop/zoom_steps.hpp"

namespace kestrin::framework {

namespace gtk {
struct GtkBackend;
}

// Connects a new view's print, file-chooser and context-menu requests; the first view of a web
// context also turns spell checking on for it. Each request asks the test build's stand-ins of
// the backend's options first.
void connect_desktop_behaviour(WebKitWebView* view, gtk::GtkBackend& backend);

// What each toolkit connects its own way (gtk3/gtk3_page_requests.cpp, gtk4/gtk4_page_requests.cpp):
// the context menu's report to the stand-ins, and on GTK 4 the print dialog made modal.
void connect_toolkit_page_requests(WebKitWebView* view, gtk::GtkBackend& backend);

// The engine's name for a context menu item's stock action (its nick), as the stand-ins report it.
std::string context_menu_action_name(WebKitContextMenuAction action);

// Spell checking in the languages of the user's locale, where dictionaries are installed.
void enable_spell_checking(WebKitWebContext* context, const BuilderOptions& options);

// Moves the view's page zoom one step (or back to actual size); the view keeps the level
// across its loads.
void zoom_view(WebKitWebView* view, ZoomChange change);

}  // namespace kestrin::framework
