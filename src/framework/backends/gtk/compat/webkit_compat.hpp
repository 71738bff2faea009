// The few WebKit calls and objects WebKitGTK 4.1 and 6.0 spell differently, each under one name.
#pragma once

#include <glib.h>

#include "framework/backends/gtk/compat/gtk_compat.hpp"

namespace kestrin::framework::gtk {

// The object that holds the run's web data and announces its downloads: the web context on
// WebKitGTK 4.1, the network session on 6.0.
#if KESTRIN_GTK4
using WebSession = WebKitNetworkSession;
#else
using WebSession = WebKitWebContext;
#endif

// A handler of page messages that take no reply, in the page's main script world.
inline void register_message_handler(WebKitUserContentManager* manager, const char* name) {
#if KESTRIN_GTK4
  webkit_user_content_manager_register_script_message_handler(manager, name, nullptr);
#else
  webkit_user_content_manager_register_script_message_handler(manager, name);
#endif
}

// A load WebKit ends only because something else takes its content over (a plug-in on 4.1, the
// view loading media content again as a media document on 6.0): no failure of the site.
inline bool load_taken_over(const GError* error) {
#if KESTRIN_GTK4
  return g_error_matches(error, WEBKIT_MEDIA_ERROR, WEBKIT_MEDIA_ERROR_WILL_HANDLE_LOAD);
#else
  return g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD);
#endif
}

}  // namespace kestrin::framework::gtk
