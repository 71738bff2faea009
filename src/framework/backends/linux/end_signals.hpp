// The signals that end a session's programs (SIGTERM at log-out, SIGHUP when the terminal or
// session goes, SIGINT from a terminal) end the shell as Quit does: on the main loop, through the
// application's shutdown and its clean-up, with status 0. Main thread only.
#pragma once

#include <gio/gio.h>

#include <array>
#include <memory>

namespace kestrin::framework {

// The handlers while they are installed; going, it removes those still there.
struct EndSignals {
  GApplication* application = nullptr;  // borrowed: the backend that holds this holds it
  std::array<guint, 3> sources{};
  ~EndSignals();
  void remove();
};

// Handles the signals from now on. The first one quits the application; the handlers then go, so
// a second signal while quitting ends the process at once, by the signal's own default action.
std::unique_ptr<EndSignals> quit_on_end_signals(GApplication* application);

}  // namespace kestrin::framework
