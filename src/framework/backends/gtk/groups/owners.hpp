// Owners of the plain C handles only the command groups' GTK side holds (bus interface
// descriptions), beside the generic ones in gtk/gobject.hpp (byte buffers, variants). Main thread.
#pragma once

#include <gio/gio.h>

#include "framework/backends/gtk/gobject.hpp"

namespace kestrin::framework::gtk {

inline void unref_node_info(GDBusNodeInfo* info) { g_dbus_node_info_unref(info); }
using NodeInfoPtr = Handle<GDBusNodeInfo, unref_node_info>;

}  // namespace kestrin::framework::gtk
