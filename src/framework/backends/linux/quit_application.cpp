// Quitting the application (quit_application.hpp).
#include "framework/backends/linux/quit_application.hpp"

namespace kestrin::framework {

void quit_application(GApplication* application) {
  GDBusConnection* bus = g_application_get_dbus_connection(application);
  const char* identifier = g_application_get_application_id(application);
  if (bus && identifier && !g_application_get_is_remote(application)) {
    // Not waited for: the bus handles a connection's messages in order, so the name is gone
    // before anything this process sends later, and at the latest when it ends.
    g_dbus_connection_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "ReleaseName", g_variant_new("(s)", identifier), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                           nullptr, nullptr, nullptr);
  }
  g_application_quit(application);
}

}  // namespace kestrin::framework
