// The web processes' sandbox (web_sandbox.hpp).
#include "framework/backends/gtk4/web_sandbox.hpp"

#include <errno.h>
#include <glib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "framework/backends/gtk4/gobject.hpp"

namespace kestrin::framework {
namespace {

// WebKit's own switch: where the environment sets it as a web context is made, WebKit leaves
// that context's sandbox off, and says nothing.
constexpr const char* webkit_switch = "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS";

bool switch_set_by_shell = false;

// Leaves the run's web content unconfined, through the environment WebKit reads as its context is
// made: written before GTK starts, like every variable the shell sets.
void turn_sandbox_off() {
  switch_set_by_shell = g_setenv(webkit_switch, "1", TRUE);
}

// WebKit starts these two by their fixed paths, not through PATH.
constexpr const char* bubblewrap = "/usr/bin/bwrap";
constexpr const char* bus_proxy = "/usr/bin/xdg-dbus-proxy";

// The namespaces WebKit asks bubblewrap for (an unprivileged user's bubblewrap makes a user
// namespace for them), around the bus proxy it starts first: where either cannot start, WebKit
// ends the whole shell with an error when the first page loads.
const char* const check_argv[] = {bubblewrap, "--unshare-ipc", "--unshare-net", "--unshare-pid", "--unshare-uts",
                                  "--ro-bind", "/", "/", bus_proxy, "--version", nullptr};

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

// The check under way, or why it could not start. Spawned and reaped by hand: GSubprocess watches
// its child from GLib's worker thread, and the decision must come before any thread exists.
struct SandboxCheck {
  GPid pid = 0;
  int errors = -1;  // the read end of the check's standard error
  std::string not_started;
};

[[maybe_unused]] SandboxCheck check;
[[maybe_unused]] bool check_started = false;

// What the check wrote, to its end.
[[maybe_unused]] std::string read_all(int fd) {
  std::string text;
  char buffer[512];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

// Whether the check ended well, and what it said.
[[maybe_unused]] bool check_passed(std::string& said) {
  said = read_all(check.errors);
  close(check.errors);
  int status = 0;
  pid_t ended;
  do {
    ended = waitpid(check.pid, &status, 0);
  } while (ended < 0 && errno == EINTR);
  g_spawn_close_pid(check.pid);
  if (ended < 0) {
    said = std::string("the sandbox's check was lost: ") + g_strerror(errno);
    return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

void start_sandbox_check() {
#if KESTRIN_WEB_SANDBOX
  check_started = true;
  if (g_getenv(webkit_switch)) {
    check.not_started = std::string(webkit_switch) + " is set";
    return;
  }
  gtk::ErrorSlot error;
  if (!g_spawn_async_with_pipes(nullptr, const_cast<char**>(check_argv), nullptr,
                                static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL |
                                                         G_SPAWN_CLOEXEC_PIPES),
                                nullptr, nullptr, &check.pid, nullptr, nullptr, &check.errors, error.out())) {
    check.not_started = error.message();
  }
#else
  // Built to run web content unconfined: the switch is set at once, before GTK starts threads.
  if (!g_getenv(webkit_switch)) turn_sandbox_off();
#endif
}

void decide_sandbox() {
#if KESTRIN_WEB_SANDBOX
  if (!check_started) return;
  check_started = false;
  if (check.pid == 0) {
    say_unconfined(check.not_started);
    // Set by the user (WebKit already leaves the sandbox off), or the check could not start.
    if (!g_getenv(webkit_switch)) turn_sandbox_off();
    return;
  }
  std::string said;
  if (!check_passed(said)) {
    say_unconfined(said);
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
