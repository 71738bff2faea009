#include "fn_key/listen.hpp"

#include <chrono>
#include <utility>

#include "fn_key/monitor.hpp"
#include "framework/api/key_monitor.hpp"

namespace kestrin::fn_key {

TrustChecks platform_trust_checks(const framework::AppHandle& app) {
  return TrustChecks{
      .trusted_with_prompt = [app] { return framework::is_process_trusted_with_prompt(app); },
      .trusted = [app] { return framework::is_process_trusted(app); },
      .poll_interval = accessibility_poll_interval,
      .post_after = [app](std::chrono::milliseconds delay, std::function<void()> task) {
        framework::post_after(app, delay, std::move(task));
      },
      .monitor = [app] { monitor(app); },
  };
}

void listen(const framework::AppHandle& app) { listen_with(platform_trust_checks(app)); }

}  // namespace kestrin::fn_key
