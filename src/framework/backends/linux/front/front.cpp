// The program a launch runs first (/usr/bin/kestrin). It links GIO only, so a launch while the
// shell runs hands over before any toolkit or web engine library loads: it sends the running
// shell what a second GApplication instance sends (Activate on org.gtk.Application, with the same
// platform data), and the shell brings its main window back. When no shell answers it becomes the
// shell: exec of the full program, same process, arguments and environment. Two launches at once
// that both find none both exec; the full program's own bus registration then lets one of them
// run and hands the other over, so there is never a second shell.
//
// Built with the identifier, the bus object path and the full program's place relative to this
// program's folder (KESTRIN_FRONT_*). No exceptions: nothing here may pull in the C++ runtime.
#include <gio/gio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/backends/linux/front/direct_activate.hpp"
#include "framework/backends/linux/glib_owners.hpp"

namespace {

using kestrin::framework::gtk::GObjectPtr;
using kestrin::framework::gtk::VariantPtr;

constexpr char identifier[] = KESTRIN_FRONT_IDENTIFIER;
constexpr char object_path[] = KESTRIN_FRONT_OBJECT_PATH;
constexpr char full_program[] = KESTRIN_FRONT_FULL_PROGRAM;

void free_error(GError* error) { g_error_free(error); }
using ErrorPtr = kestrin::framework::gtk::Handle<GError, free_error>;

// What GtkApplication's second instance passes: its folder, and the desktop's startup
// notification (X11) or activation token (Wayland), so the window that comes back may take focus.
GVariant* platform_data() {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd)) g_variant_builder_add(&builder, "{sv}", "cwd", g_variant_new_bytestring(cwd));
  const char* startup_id = getenv("DESKTOP_STARTUP_ID");
  if (startup_id && *startup_id && g_utf8_validate(startup_id, -1, nullptr)) {
    g_variant_builder_add(&builder, "{sv}", "desktop-startup-id", g_variant_new_string(startup_id));
  }
  const char* token = getenv("XDG_ACTIVATION_TOKEN");
  if (token && *token && g_utf8_validate(token, -1, nullptr)) {
    g_variant_builder_add(&builder, "{sv}", "activation-token", g_variant_new_string(token));
  }
  return g_variant_builder_end(&builder);
}

// GDBus's own time limit for a call, kept for the direct way too.
constexpr int call_timeout_ms = 25000;

// The way for bus addresses the direct one does not speak (another transport, or none given and
// GDBus's own default place).
bool handed_over_through_gdbus() {
  GError* raw = nullptr;
  GObjectPtr<GDBusConnection> bus = kestrin::framework::gtk::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  ErrorPtr error(raw);
  if (!bus) return false;
  // One call, to the well-known name without auto-start: with no owner the bus answers at once.
  VariantPtr reply(g_dbus_connection_call_sync(bus.get(), identifier, object_path, "org.gtk.Application",
                                               "Activate", g_variant_new("(@a{sv})", platform_data()),
                                               G_VARIANT_TYPE_UNIT, G_DBUS_CALL_FLAGS_NO_AUTO_START, call_timeout_ms,
                                               nullptr, &raw));
  error.reset(raw);
  return reply != nullptr;
}

// True when a running shell took the launch. Anything else (no session bus, no owner of the
// name, an owner that ended or quit without answering, a hung one after the bus's timeout) starts
// the full program, which registers for itself.
bool handed_over() {
  using kestrin::framework::front::Activation;
  switch (kestrin::framework::front::activate_directly(getenv("DBUS_SESSION_BUS_ADDRESS"), identifier, object_path,
                                                       platform_data(), call_timeout_ms)) {
    case Activation::handed_over: return true;
    case Activation::none_answered: return false;
    case Activation::not_direct: break;
  }
  return handed_over_through_gdbus();
}

// The full program's path: beside this program's own file, wherever it was installed.
bool full_program_path(char (&path)[PATH_MAX]) {
  char self[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return false;
  self[length] = '\0';
  char* slash = strrchr(self, '/');
  if (!slash) return false;
  *slash = '\0';
  int written = snprintf(path, sizeof path, "%s/%s", self, full_program);
  return written > 0 && static_cast<size_t>(written) < sizeof path;
}

}  // namespace

int main(int argc, char** argv) {
  if (handed_over()) return 0;
  char path[PATH_MAX];
  if (!full_program_path(path)) {
    fprintf(stderr, "kestrin: cannot find the shell's program beside this one (/proc/self/exe)\n");
    return 101;
  }
  // A launch with no arguments at all, not even a name, still gives the shell one.
  char* named[] = {path, nullptr};
  // The bus connection's socket closes on exec (GLib opens it close-on-exec).
  execv(path, argc > 0 && argv[0] ? argv : named);
  fprintf(stderr, "kestrin: cannot start the shell (%s): %s\n", path, strerror(errno));
  return 101;
}
