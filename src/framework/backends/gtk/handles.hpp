// Owners of the GDK, WebKit and libsoup handles that are not GObjects (those take
// gtk::GObjectPtr). Threads: the main thread, which owns GTK and WebKit.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "framework/backends/gtk/gobject.hpp"

namespace kestrin::framework::gtk {

using EventPtr = Handle<GdkEvent, gdk_event_free>;
using UserScriptPtr = Handle<WebKitUserScript, webkit_user_script_unref>;
using MessageHeadersPtr = Handle<SoupMessageHeaders, soup_message_headers_unref>;

}  // namespace kestrin::framework::gtk
