// The sandbox's check (web_sandbox_check.hpp).
#include "framework/backends/gtk/web_sandbox_check.hpp"

#include <errno.h>
#include <glib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "framework/backends/linux/glib_owners.hpp"

namespace kestrin::framework {
namespace {

// WebKit starts these two by their fixed paths, not through PATH.
constexpr const char* bubblewrap = "/usr/bin/bwrap";
constexpr const char* bus_proxy = "/usr/bin/xdg-dbus-proxy";

// The namespaces WebKit asks bubblewrap for (an unprivileged user's bubblewrap makes a user
// namespace for them), around the bus proxy it starts first: where either cannot start, WebKit
// ends the whole shell with an error when the first page loads.
const char* const check_argv[] = {bubblewrap, "--unshare-ipc", "--unshare-net", "--unshare-pid", "--unshare-uts",
                                  "--ro-bind", "/", "/", bus_proxy, "--version", nullptr};

// The check under way, or why it could not start.
struct SandboxCheck {
  bool begun = false;
  GPid pid = 0;
  int errors = -1;  // the read end of the check's standard error
  std::string not_started;
};

SandboxCheck check;

// What the check wrote, to its end.
std::string read_all(int fd) {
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

}  // namespace

void begin_sandbox_check() {
  if (check.begun) return;
  check = SandboxCheck{};
  check.begun = true;
  gtk::ErrorSlot error;
  if (!g_spawn_async_with_pipes(nullptr, const_cast<char**>(check_argv), nullptr,
                                static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL |
                                                         G_SPAWN_CLOEXEC_PIPES),
                                nullptr, nullptr, &check.pid, nullptr, nullptr, &check.errors, error.out())) {
    check.pid = 0;
    check.not_started = error.message();
  }
}

bool sandbox_check_begun() { return check.begun; }

SandboxCheckEnd finish_sandbox_check() {
  SandboxCheckEnd end;
  if (!check.begun) {
    end.said = "the sandbox's check was not begun";
    return end;
  }
  check.begun = false;
  if (check.pid == 0) {
    end.said = check.not_started;
    return end;
  }
  end.said = read_all(check.errors);
  close(check.errors);
  int status = 0;
  pid_t ended;
  do {
    ended = waitpid(check.pid, &status, 0);
  } while (ended < 0 && errno == EINTR);
  g_spawn_close_pid(check.pid);
  if (ended < 0) {
    end.said = std::string("the sandbox's check was lost: ") + g_strerror(errno);
    return end;
  }
  end.passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return end;
}

}  // namespace kestrin::framework
