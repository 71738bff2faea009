#include "fn_key/permission_gate.hpp"

#include <utility>

#include "fn_key/spawn.hpp"

namespace kestrin::fn_key {

void listen_with(TrustChecks checks) {
  if (checks.trusted_with_prompt()) {
    checks.monitor();
    return;
  }
  spawn_detached([checks = std::move(checks)] {
    while (!checks.trusted()) checks.sleep(checks.poll_interval);
    // The monitors must be installed on the main thread; if its loop is gone there is nobody
    // left to watch keys for, so the failure is dropped.
    (void)checks.post_to_main(checks.monitor);
  });
}

}  // namespace kestrin::fn_key
