// listen: the Fn-key listener's entry point, started last by the quick panel's creation.
// Threads: main thread only; once per process.
#pragma once

#include "fn_key/permission_gate.hpp"
#include "framework/api/app.hpp"

namespace kestrin::fn_key {

// Asks for the accessibility permission (with the system's prompt) and installs the key
// monitors now, or from the main loop's poll once the permission is granted
// (permission_gate.hpp). Returns at once.
void listen(const framework::AppHandle& app);

}  // namespace kestrin::fn_key

namespace kestrin::fn_key {

// The checks listen runs the gate with: the platform's trust queries, the accessibility poll
// interval, timers on `app`'s main loop and the real monitors.
TrustChecks platform_trust_checks(const framework::AppHandle& app);

}  // namespace kestrin::fn_key
