// Owners of the plain C handles the command groups' GTK side holds (byte buffers, bus values
// and interface descriptions), beside the generic ones in gtk/gobject.hpp. Main thread.
#pragma once

#include <gio/gio.h>

#include "framework/gtk/gobject.hpp"

namespace kestrin::framework::gtk {

inline void unref_bytes(GBytes* bytes) { g_bytes_unref(bytes); }
using BytesPtr = Handle<GBytes, unref_bytes>;

inline void unref_variant(GVariant* variant) { g_variant_unref(variant); }
using VariantPtr = Handle<GVariant, unref_variant>;

inline void free_variant_iter(GVariantIter* iter) { g_variant_iter_free(iter); }
using VariantIterPtr = Handle<GVariantIter, free_variant_iter>;

inline void unref_node_info(GDBusNodeInfo* info) { g_dbus_node_info_unref(info); }
using NodeInfoPtr = Handle<GDBusNodeInfo, unref_node_info>;

}  // namespace kestrin::framework::gtk
