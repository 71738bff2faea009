#include "fn_key/listen.hpp"

#include <chrono>
#include <thread>
#include <utility>

#include "fn_key/monitor.hpp"
#include "framework/api/key_monitor.hpp"

namespace kestrin::fn_key {

TrustChecks platform_trust_checks(const framework::AppHandle& app) {
  return TrustChecks{
      .trusted_with_prompt = [] { return framework::is_process_trusted_with_prompt(); },
      .trusted = [] { return framework::is_process_trusted(); },
      .poll_interval = accessibility_poll_interval,
      .post_to_main = [app](std::function<void()> task) {
        return framework::post(app, std::move(task));
      },
      .monitor = [app] { monitor(app); },
      .sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); },
  };
}

void listen(const framework::AppHandle& app) { listen_with(platform_trust_checks(app)); }

}  // namespace kestrin::fn_key
