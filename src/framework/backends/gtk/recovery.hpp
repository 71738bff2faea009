// Recovery of a window's page on GTK: when the site cannot be reached, its certificate cannot be
// trusted, or the web process is lost, the window shows the shell's recovery page in place of the site
// page (keeping the site's address), loads the site again by itself, and tells the bridge that
// no site page is there to call it.
//
// Threads: main thread only.
#pragma once

#include "framework/backends/gtk/compat/gtk_compat.hpp"

#include "framework/backends/gtk/gtk_backend.hpp"

namespace kestrin::framework {

// Starts watching the window's web view; called once, when the view is made.
void watch_recovery(const AppHandle& app, WindowRecord& record);

// Whether the view shows the shell's recovery page instead of a site page.
bool showing_recovery_page(WebKitWebView* view);

// The Reload command: the site page is reloaded (its beforeunload handler is asked); in place of
// the shell's recovery page, the page it stands for is loaded again.
void reload_page(WebKitWebView* view);

}  // namespace kestrin::framework
