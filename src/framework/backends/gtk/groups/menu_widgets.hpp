// GTK menus drawn from the menu table: popups and menu bars, and the site's menu bar in place of
// the standard one; an item chosen is reported to the core (core/backend/backend_events.hpp), which
// activates it. Menus are drawn anew whenever the core says their tree changed; the table is the
// only state.
// GTK 3 draws each tree as GtkMenu widgets (gtk3/gtk3_menu_widgets.cpp); GTK 4 as a menu model
// whose items name actions of a group of the menu's own, drawn by popover menus and popover menu
// bars, with the bars' keys as shortcuts of the window (gtk4/gtk4_menu_widgets.cpp). Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "framework/api/app.hpp"
#include "framework/backends/gtk/compat/gtk_compat.hpp"
#include "framework/core/menus/tray_model.hpp"

namespace kestrin::framework {

// The tree under `root` changed or was closed: the site's menu bars showing it are drawn again,
// or give way to the standard one.
void redraw_site_bars(const AppHandle& app, std::uint64_t root);

// The application's about box, transient for `parent`.
void show_about_dialog(const AppHandle& app, GtkWindow* parent);

// A new menu (floating; on GTK 4 a popover menu not yet parented, carrying its own actions) for
// the menu or submenu `rid`; its items act on the window `window`.
GtkWidget* build_gtk_menu(const AppHandle& app, std::uint64_t rid, const std::string& window);

#if KESTRIN_GTK4
// The application's standard menu as a menu bar (floating) whose items act on the window
// `window`, with its keys as shortcuts of `keys_on` while the bar is shown.
GtkWidget* build_standard_menu_bar(const AppHandle& app, const std::string& window, GtkWindow* keys_on);
#else
// The application's standard menu as a menu bar (floating) whose items act on the window
// `window`, with its keys in `accel`.
GtkWidget* build_standard_menu_bar(const AppHandle& app, const std::string& window, GtkAccelGroup* accel);
#endif

// Shows the menu `rid` as the window's menu bar; none brings the standard one back.
Result<void> set_menu_bar(const AppHandle& app, const std::string& window, std::optional<std::uint64_t> rid);

// Pops the menu up at (x, y) in the window's page, or at the pointer.
Result<void> popup_menu(const AppHandle& app, std::uint64_t rid, const std::string& window,
                        std::optional<std::pair<double, double>> at);

#if KESTRIN_GTK4
// Pops up a menu made by build_gtk_menu at `rect` in `over`'s coordinates, with no input event
// behind it; the menu is unparented once it closes, and `anchor`, when given, destroyed with it.
void show_popup(const AppHandle& app, GtkWidget* menu, GtkWidget* over, GdkRectangle rect,
                GtkWindow* anchor = nullptr);
#else
// Pops up a menu made by build_gtk_menu at `rect` in `over`, with no input event behind it; the
// menu is destroyed once it closes.
void show_popup(const AppHandle& app, GtkWidget* menu, GdkWindow* over, GdkRectangle rect);
#endif

// The tray icon's menu at (x, y), screen coordinates, as a tray host asks for it
// (gtk3/gtk3_tray_popup.cpp, gtk4/gtk4_tray_popup.cpp).
void popup_tray_menu(const AppHandle& app, const TrayIcon& icon, int x, int y);

// The tray's part in following menus (tray_toolkit.cpp): the tree under `root` changed, or was
// closed when the table no longer holds it.
void tray_menus_changed(const AppHandle& app, std::uint64_t root);

}  // namespace kestrin::framework
