#include "fn_key/monitor.hpp"

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "fn_key/detector.hpp"
#include "fn_key/fn_state.hpp"
#include "fn_key/gesture_queue.hpp"
#include "fn_key/hold_timer.hpp"
#include "fn_key/tell.hpp"
#include "framework/api/key_monitor.hpp"

namespace kestrin::fn_key {
namespace {

// Both monitors and every hold timer tell through the same queue, so gestures reach the panel
// in the order the detector produced them.
DetectorPorts real_ports(const framework::AppHandle& app, const std::shared_ptr<GestureQueue>& queue) {
  TellFn tell_app = [queue](std::string_view event) { queue_gesture(queue, event); };
  PostAfterFn post_after = [app](std::chrono::milliseconds delay, std::function<void()> task) {
    framework::post_after(app, delay, std::move(task));
  };
  return DetectorPorts{
      .tell = tell_app,
      .start_hold_timer =
          [tell_app, post_after](std::shared_ptr<FnState> state, std::uint64_t generation) {
            start_hold_timer(post_after, std::move(state), generation, tell_app);
          },
  };
}

}  // namespace

void monitor(const framework::AppHandle& app) {
  auto state = std::make_shared<FnState>();
  auto queue = std::make_shared<GestureQueue>();
  queue->post_to_main = [app](std::function<void()> task) {
    return framework::post(app, std::move(task));
  };
  queue->deliver = [app](std::string_view event) { tell(app, event); };

  // A monitor that cannot be installed leaves Fn without effect and nothing else changes; it is
  // said once on standard error, so the missing gestures have a trace.
  Result<void> global = framework::add_global_monitor(
      app, framework::mask_key_down_and_flags,
      [state, ports = real_ports(app, queue)](const framework::KeyEvent& event) {
        handle_key_event(state, event, ports);
      });
  Result<void> local = framework::add_local_monitor(
      app, framework::mask_key_down_and_flags,
      [state, ports = real_ports(app, queue)](const framework::KeyEvent& event) {
        handle_key_event(state, event, ports);
        return event;
      });
  if (!global.ok() || !local.ok()) {
    std::fprintf(stderr, "kestrin: the Fn key has no effect: %s\n",
                 (!global.ok() ? global : local).error().c_str());
    std::fflush(stderr);
  }
}

}  // namespace kestrin::fn_key
