// monitor: creates the process's FnState and installs the global and local key monitors that
// feed the detector, with the real hold timer and the gesture queue in front of tell.
// Threads: main thread only; once per process.
#pragma once

#include "framework/api/app.hpp"

namespace kestrin::fn_key {

// The monitors stay installed until the process ends. The local one hands every event back
// unchanged, so keys typed into the shell's own windows still reach them (all but the Fn-role
// key, which those windows keep from their pages as a gesture only).
void monitor(const framework::AppHandle& app);

}  // namespace kestrin::fn_key
