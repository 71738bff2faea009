// The hold timer: one main-loop timer per Fn press, set by the detector and checked once the
// hold threshold has passed. No thread waits for it.
// Threads: main thread (the detector starts it with FnState's lock held; setting a timer never
// waits for it).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "fn_key/detector.hpp"
#include "fn_key/fn_state.hpp"

namespace kestrin::fn_key {

inline constexpr std::chrono::milliseconds hold_threshold{250};

// Runs a task on the main thread once a delay has passed (framework::post_after).
using PostAfterFn = std::function<void(std::chrono::milliseconds, std::function<void()>)>;

// Sets a timer of hold_threshold that then runs hold_timer_fired for `generation`. The timer
// keeps its share of `state` and its `tell` until it has run.
void start_hold_timer(const PostAfterFn& post_after, std::shared_ptr<FnState> state,
                      std::uint64_t generation, TellFn tell);

}  // namespace kestrin::fn_key
