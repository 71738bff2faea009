// The hold timer: one short-lived detached thread per Fn press.
// Threads: any (the detector starts it with FnState's lock held; it never waits for the thread).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "fn_key/detector.hpp"
#include "fn_key/fn_state.hpp"

namespace kestrin::fn_key {

inline constexpr std::chrono::milliseconds hold_threshold{250};

// How a timer thread waits; the real one is std::this_thread::sleep_for, tests pass a clock
// they advance themselves.
using SleepFn = std::function<void(std::chrono::milliseconds)>;

// Sleeps hold_threshold on a new thread, then runs hold_timer_fired for `generation`.
// The thread keeps its share of `state`, its `tell` and its `sleep` until it ends. Fatal if
// the thread cannot be started (see spawn.hpp).
void start_hold_thread(std::shared_ptr<FnState> state, std::uint64_t generation, TellFn tell,
                       SleepFn sleep = nullptr);

}  // namespace kestrin::fn_key
