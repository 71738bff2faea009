// Whether this machine lets web content's sandbox be set up: bubblewrap asked, in a child
// process, for the namespaces WebKit asks it for, around the bus proxy WebKit starts first. The
// child is spawned and reaped by hand, not through GSubprocess (which watches its child from
// GLib's worker thread), so a toolkit can begin the check before GTK starts, while it does other
// work, and wait for it before any thread exists. Toolkit-free: both toolkits' sandbox files can
// call it. Main thread only.
#pragma once

#include <string>

namespace kestrin::framework {

// Starts the check, once: later calls do nothing until it is finished.
void begin_sandbox_check();

// Whether a check was begun and not yet finished.
bool sandbox_check_begun();

struct SandboxCheckEnd {
  bool passed = false;
  std::string said;  // why it failed: what the check wrote, or why it could not start or be waited for
};

// Waits for the check begun and reaps it. Without one begun: not passed, and says so.
SandboxCheckEnd finish_sandbox_check();

}  // namespace kestrin::framework
