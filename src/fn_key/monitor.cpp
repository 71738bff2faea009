#include "fn_key/monitor.hpp"

#include <cstdio>
#include <memory>
#include <string_view>

#include "fn_key/detector.hpp"
#include "fn_key/fn_state.hpp"
#include "fn_key/hold_timer.hpp"
#include "fn_key/tell.hpp"
#include "framework/key_monitor.hpp"

namespace kestrin::fn_key {
namespace {

DetectorPorts real_ports(const framework::AppHandle& app) {
  TellFn tell_app = [app](std::string_view event) { tell(app, event); };
  return DetectorPorts{
      .tell = tell_app,
      .start_hold_timer =
          [tell_app](std::shared_ptr<FnState> state, std::uint64_t generation) {
            start_hold_thread(std::move(state), generation, tell_app);
          },
  };
}

}  // namespace

void monitor(const framework::AppHandle& app) {
  auto state = std::make_shared<FnState>();

  // A monitor that cannot be installed leaves Fn without effect and nothing else changes; it is
  // said once on standard error, so the missing gestures have a trace.
  Result<void> global = framework::add_global_monitor(
      app, framework::mask_key_down_and_flags,
      [state, ports = real_ports(app)](const framework::KeyEvent& event) {
        handle_key_event(state, event, ports);
      });
  Result<void> local = framework::add_local_monitor(
      app, framework::mask_key_down_and_flags,
      [state, ports = real_ports(app)](const framework::KeyEvent& event) {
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
