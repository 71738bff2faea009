// FnState: what the Fn-key detector knows about the current press. One record per process,
// shared (std::shared_ptr) by both key-event monitors and every hold timer still pending.
// Threads: any; every field is read and written only with `mutex` held.
#pragma once

#include <cstdint>
#include <mutex>

namespace kestrin::fn_key {

struct FnState {
  std::mutex mutex;
  bool down = false;   // Fn is down, as far as the detector has seen
  bool mixed = false;  // another key or modifier took part in this press: no tap, no hold
  bool held = false;   // "quick:hold" was sent and neither release nor cancel has followed
  std::uint64_t generation = 0;  // presses started so far; a hold timer acts only for its own
};

}  // namespace kestrin::fn_key
