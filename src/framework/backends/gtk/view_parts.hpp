// The parts a window's web view is made of, one file each; web_view.cpp makes the view and puts
// them together. Main thread only.
#pragma once

#include <string>

#include "framework/backends/gtk/compat/gtk_compat.hpp"
#include "framework/backends/gtk/gtk_backend.hpp"
#include "framework/backends/gtk/gobject.hpp"

namespace kestrin::framework {

// What a view's handlers know of it: the view's label, not its record, since the view may
// outlive the record while its window goes. Owned by the view (web_view.cpp).
struct ViewContext {
  AppHandle app;
  std::string label;
  gtk::SignalConnection page_calls;  // on the view's content manager, which may outlive the view
};

// The context the view was made with.
ViewContext* view_context(WebKitWebView* view);

// Navigations pass the services' guards, new windows never open, and responses the view
// cannot show become downloads (view_policy.cpp).
void decide_view_policy(WebKitWebView* view);

// The bridge's page calls: the message handler of the view's content manager (view_page_calls.cpp).
void connect_page_calls(ViewContext& ctx, WebKitUserContentManager* manager);

// A new document drops the listeners of the one before it (view_listeners.cpp).
void drop_listeners_on_commit(WebKitWebView* view);

// The microphone for the site's own pages, nothing else (view_permissions.cpp).
void answer_permission_requests(WebKitWebView* view);

// The shell's scheme on the context: it serves nothing (shell_scheme.cpp).
void register_shell_scheme(WebKitWebContext* context);

// Once per run, before the first view: web content's confinement decided, downloads watched and the
// shell's scheme registered on the run's web context (on GTK 4 the context is made here, after
// the confinement: gtk3/gtk3_web_context.cpp, gtk4/gtk4_web_context.cpp).
void prepare_web_context(const AppHandle& app);

}  // namespace kestrin::framework
