// The front's quick way to the running shell: Activate sent straight over the session bus's
// unix socket, authenticated and pipelined with the bus's Hello, without GDBus's connection
// object and its worker thread (what makes a first start cost a few milliseconds more).
// GIO marshals the messages. Single-threaded; the front's only user.
#pragma once

#include <gio/gio.h>

namespace kestrin::framework::front {

enum class Activation {
  handed_over,   // the running shell answered Activate
  none_answered, // no owner, an owner that ended or refused, a socket that failed: start one
  not_direct,    // an address this way does not speak (not unix:path / unix:abstract): use GDBus
};

// Sends org.gtk.Application.Activate(platform_data) to `name` at `object_path` on the bus at
// `address` (DBUS_SESSION_BUS_ADDRESS's form) and waits for its answer (at most `timeout_ms`).
// Takes `platform_data` (floating or not) and releases it.
Activation activate_directly(const char* address, const char* name, const char* object_path,
                             GVariant* platform_data, int timeout_ms);

}  // namespace kestrin::framework::front
