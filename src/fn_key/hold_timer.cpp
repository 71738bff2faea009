#include "fn_key/hold_timer.hpp"

#include <thread>
#include <utility>

#include "fn_key/spawn.hpp"

namespace kestrin::fn_key {

void start_hold_thread(std::shared_ptr<FnState> state, std::uint64_t generation, TellFn tell,
                       SleepFn sleep) {
  spawn_detached([state = std::move(state), generation, tell = std::move(tell),
                  sleep = std::move(sleep)] {
    if (sleep) {
      sleep(hold_threshold);
    } else {
      std::this_thread::sleep_for(hold_threshold);
    }
    hold_timer_fired(*state, generation, tell);
  });
}

}  // namespace kestrin::fn_key
