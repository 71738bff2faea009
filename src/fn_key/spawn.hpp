// Starting the detector's background threads (hold timers, the permission poll).
// Threads: any.
#pragma once

#include <functional>

namespace kestrin::fn_key {

// Runs `body` on a new detached thread. A thread that cannot be started is fatal: writes
// "failed to spawn thread" to standard error and ends the process with status 101.
// Detached, not joined: each body does one short job (a hold timer's sleep, the permission
// poll), holds only shared ownership of what it touches, and nothing waits for its end; a
// joining owner would have to outlive the process's last key gesture.
void spawn_detached(std::function<void()> body);

}  // namespace kestrin::fn_key
