// The GTK backend's owners of C handles: the GLib and GIO ones every Linux backend shares, and
// GDK's, WebKit's and libsoup's handles that are not GObjects. Nothing here is used outside
// src/framework/backends. Threads: the thread that owns the objects (the main thread for GTK's).
#pragma once

#include "framework/backends/gtk/compat/gtk_compat.hpp"

#include "framework/backends/linux/glib_owners.hpp"

namespace kestrin::framework::gtk {

#if KESTRIN_GTK4
using EventPtr = Handle<GdkEvent, gdk_event_unref>;
#else
using EventPtr = Handle<GdkEvent, gdk_event_free>;
#endif
using UserScriptPtr = Handle<WebKitUserScript, webkit_user_script_unref>;
using MessageHeadersPtr = Handle<SoupMessageHeaders, soup_message_headers_unref>;

}  // namespace kestrin::framework::gtk
