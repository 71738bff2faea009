#include "fn_key/listen.hpp"

#include <utility>

#include "fn_key/monitor.hpp"
#include "fn_key/permission_gate.hpp"
#include "framework/key_monitor.hpp"

namespace kestrin::fn_key {

void listen(const framework::AppHandle& app) {
  listen_with(TrustChecks{
      .trusted_with_prompt = [] { return framework::is_process_trusted_with_prompt(); },
      .trusted = [] { return framework::is_process_trusted(); },
      .poll_interval = accessibility_poll_interval,
      .post_to_main = [app](std::function<void()> task) {
        return framework::post(app, std::move(task));
      },
      .monitor = [app] { monitor(app); },
  });
}

}  // namespace kestrin::fn_key
