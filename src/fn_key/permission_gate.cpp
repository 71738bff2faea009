#include "fn_key/permission_gate.hpp"

#include <memory>
#include <utility>

namespace kestrin::fn_key {
namespace {

void poll(const std::shared_ptr<const TrustChecks>& checks) {
  if (checks->trusted()) {
    checks->monitor();
    return;
  }
  checks->post_after(checks->poll_interval, [checks] { poll(checks); });
}

}  // namespace

void listen_with(TrustChecks checks) {
  if (checks.trusted_with_prompt()) {
    checks.monitor();
    return;
  }
  poll(std::make_shared<const TrustChecks>(std::move(checks)));
}

}  // namespace kestrin::fn_key
