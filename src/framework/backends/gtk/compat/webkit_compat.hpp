// The few WebKit calls of the files shared with the other GTK backend (../gtk_shared) that
// WebKitGTK 4.1 and 6.0 spell differently, as WebKitGTK 4.1 has them.
#pragma once

#include <glib.h>
#include <webkit2/webkit2.h>

namespace kestrin::framework::gtk {

// A handler of page messages that take no reply, in the page's main script world.
inline void register_message_handler(WebKitUserContentManager* manager, const char* name) {
  webkit_user_content_manager_register_script_message_handler(manager, name);
}

// A load WebKit ends only because a plug-in takes its content over: no failure of the site.
inline bool load_taken_over(const GError* error) {
  return g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD);
}

}  // namespace kestrin::framework::gtk
