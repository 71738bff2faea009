// The web processes' sandbox on WebKitGTK 6.0 (web_sandbox.hpp).
#include "framework/backends/gtk/web_sandbox.hpp"

#include <glib.h>

#include <string>

#include "framework/backends/gtk/gobject.hpp"
#include "framework/backends/gtk/web_sandbox_check.hpp"

namespace kestrin::framework {
namespace {

// WebKit's own switch: where the environment sets it as a web context is made, WebKit leaves
// that context's sandbox off, and says nothing.
constexpr const char* webkit_switch = "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS";

bool switch_set_by_shell = false;
[[maybe_unused]] bool decided = false;

// Leaves the run's web content unconfined, through the environment WebKit reads as its context is
// made: written before GTK starts, like every variable the shell sets.
void turn_sandbox_off() {
  switch_set_by_shell = g_setenv(webkit_switch, "1", TRUE);
}

// Why this machine's state keeps the sandbox from working as it should, or "" when nothing does.
[[maybe_unused]] std::string environment_fault() {
  // WebKit binds the session bus's folder into its bus proxy's sandbox; where that folder does
  // not exist, bubblewrap refuses and WebKit ends the whole shell on the first page.
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!address) return "";
  gtk::StrvPtr entries(g_strsplit(address, ";", -1));
  for (char** entry = entries.get(); *entry; ++entry) {
    if (!g_str_has_prefix(*entry, "unix:")) continue;
    gtk::StrvPtr keys(g_strsplit(*entry + 5, ",", -1));
    for (char** key = keys.get(); *key; ++key) {
      if (!g_str_has_prefix(*key, "path=")) continue;
      gtk::CharsPtr path(g_uri_unescape_string(*key + 5, nullptr));
      if (!path) continue;
      gtk::CharsPtr folder(g_path_get_dirname(path.get()));
      if (!g_file_test(folder.get(), G_FILE_TEST_IS_DIR)) {
        return std::string("the session bus's folder ") + folder.get() +
               " (DBUS_SESSION_BUS_ADDRESS) does not exist for its bus proxy";
      }
    }
  }
  return "";
}

// WebKit takes a /.flatpak-info for a Flatpak and then starts its web processes through the
// Flatpak portal, switch or not; outside Flatpak none answers and no page ever loads.
[[maybe_unused]] bool stray_flatpak_info() {
  return !g_getenv("FLATPAK_ID") && g_file_test("/.flatpak-info", G_FILE_TEST_EXISTS);
}

[[maybe_unused]] void say_unconfined(const std::string& reason) {
  std::string line = reason;
  // Only the first line of what the check wrote, trimmed: the reason in one line of standard error.
  if (auto end = line.find('\n'); end != std::string::npos) line.erase(end);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  if (line.empty()) line = "the sandbox's check failed";
  g_printerr("kestrin: web content runs without its sandbox: %s\n", line.c_str());
}

}  // namespace

void start_sandbox_check() {
#if KESTRIN_WEB_SANDBOX
  // The user's switch already leaves the sandbox off: nothing to check.
  if (!g_getenv(webkit_switch)) begin_sandbox_check();
#else
  // Built to run web content unconfined: the switch is set at once, before GTK starts threads.
  if (!g_getenv(webkit_switch)) turn_sandbox_off();
#endif
}

void decide_sandbox() {
#if KESTRIN_WEB_SANDBOX
  if (g_getenv(webkit_switch) && !switch_set_by_shell) {
    if (!decided) say_unconfined(std::string(webkit_switch) + " is set");
    decided = true;
    return;
  }
  if (!sandbox_check_begun()) return;  // decided already
  decided = true;
  SandboxCheckEnd check = finish_sandbox_check();
  if (!check.passed) {
    say_unconfined(check.said);
    turn_sandbox_off();
    return;
  }
  if (auto fault = environment_fault(); !fault.empty()) {
    say_unconfined(fault);
    turn_sandbox_off();
    return;
  }
  // Confined: WebKit's own default.
#endif
}

void confine_web_content() {
#if KESTRIN_WEB_SANDBOX
  // Checked last, as late as can be before the first web process.
  // (A switch the user set says why nothing is confined; one the shell set does not stop the portal.)
  if ((!g_getenv(webkit_switch) || switch_set_by_shell) && stray_flatpak_info()) {
    g_printerr("kestrin: web content cannot start: /.flatpak-info exists outside Flatpak, so WebKit starts "
               "its web processes through the Flatpak portal (remove the file)\n");
  }
#endif
}

const char* sandbox_switch_set_by_shell() { return switch_set_by_shell ? webkit_switch : nullptr; }

}  // namespace kestrin::framework
