// The web processes' sandbox on WebKitGTK 4.1 (web_sandbox.hpp).
#include "framework/backends/gtk/web_sandbox.hpp"

#include <gio/gio.h>

#include <memory>
#include <string>

#include "framework/backends/gtk/gobject.hpp"

namespace kestrin::framework {
namespace {

constexpr const char* check_key = "kestrin-sandbox-check";

// WebKit's own switch: where the user's environment sets it, WebKit leaves the sandbox off
// whatever the shell asks, and says nothing.
constexpr const char* webkit_switch = "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS";

// WebKit starts these two by their fixed paths, not through PATH.
constexpr const char* bubblewrap = "/usr/bin/bwrap";
constexpr const char* bus_proxy = "/usr/bin/xdg-dbus-proxy";

// The namespaces WebKit asks bubblewrap for (an unprivileged user's bubblewrap makes a user
// namespace for them), around the bus proxy it starts first: where either cannot start, WebKit
// ends the whole shell with an error when the first page loads.
const char* const check_argv[] = {bubblewrap, "--unshare-ipc", "--unshare-net", "--unshare-pid", "--unshare-uts",
                                  "--ro-bind", "/", "/", bus_proxy, "--version", nullptr};

// Why this machine's state keeps the sandbox from working as it should, or "" when nothing does.
std::string environment_fault() {
  // WebKit takes a /.flatpak-info for a Flatpak and then leaves its own sandbox off, silently.
  if (!g_getenv("FLATPAK_ID") && g_file_test("/.flatpak-info", G_FILE_TEST_EXISTS)) {
    return "/.flatpak-info exists outside Flatpak, so WebKit leaves its sandbox off (remove the file)";
  }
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

void say_unconfined(const std::string& reason) {
  std::string line = reason;
  // Only the first line of what the check wrote, trimmed: the reason in one line of standard error.
  if (auto end = line.find('\n'); end != std::string::npos) line.erase(end);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  if (line.empty()) line = "the sandbox's check failed";
  g_printerr("kestrin: web content runs without its sandbox: %s\n", line.c_str());
}

// The check under way, or why it could not start.
struct SandboxCheck {
  gtk::GObjectPtr<GSubprocess> process;
  std::string not_started;
};

}  // namespace

void start_sandbox_check(WebKitWebContext* context) {
#if KESTRIN_WEB_SANDBOX
  auto check = std::make_unique<SandboxCheck>();
  if (g_getenv(webkit_switch)) {
    check->not_started = std::string(webkit_switch) + " is set";
    gtk::attach_owned(context, check_key, std::move(check));
    return;
  }
  gtk::ErrorSlot error;
  check->process = gtk::adopt(g_subprocess_newv(
      check_argv, static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_PIPE),
      error.out()));
  if (!check->process) check->not_started = error.message();
  gtk::attach_owned(context, check_key, std::move(check));
#else
  (void)context;
#endif
}

void confine_web_content(WebKitWebContext* context) {
#if KESTRIN_WEB_SANDBOX
  std::unique_ptr<SandboxCheck> check(static_cast<SandboxCheck*>(g_object_steal_data(G_OBJECT(context), check_key)));
  if (!check) return;  // decided already
  if (!check->process) {
    say_unconfined(check->not_started);
    return;
  }
  char* err_text = nullptr;
  gtk::ErrorSlot error;
  if (!g_subprocess_communicate_utf8(check->process.get(), nullptr, nullptr, nullptr, &err_text, error.out())) {
    say_unconfined(error.message());
    return;
  }
  gtk::CharsPtr errors(err_text);
  if (!g_subprocess_get_successful(check->process.get())) {
    say_unconfined(errors ? errors.get() : "");
    return;
  }
  // Checked last, as late as can be before the first web process.
  if (auto fault = environment_fault(); !fault.empty()) {
    say_unconfined(fault);
    return;
  }
  webkit_web_context_set_sandbox_enabled(context, TRUE);
#else
  (void)context;
#endif
}

// WebKitGTK 4.1 is told through its web context: the shell never sets the switch.
const char* sandbox_switch_set_by_shell() { return nullptr; }

}  // namespace kestrin::framework
