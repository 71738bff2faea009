// listen: the Fn-key listener's entry point, started last by the quick panel's creation.
// Threads: main thread only; once per process.
#pragma once

#include "framework/app.hpp"

namespace kestrin::fn_key {

// Asks for the accessibility permission (with the system's prompt) and installs the key
// monitors now, or from a polling thread once the permission is granted (permission_gate.hpp).
// Returns at once.
void listen(const framework::AppHandle& app);

}  // namespace kestrin::fn_key
