#include "fn_key/hold_timer.hpp"

#include <utility>

namespace kestrin::fn_key {

void start_hold_timer(const PostAfterFn& post_after, std::shared_ptr<FnState> state,
                      std::uint64_t generation, TellFn tell) {
  post_after(hold_threshold, [state = std::move(state), generation, tell = std::move(tell)] {
    hold_timer_fired(*state, generation, tell);
  });
}

}  // namespace kestrin::fn_key
