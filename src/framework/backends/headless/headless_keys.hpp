// The headless backend's keys and timers: a key source and shortcut grabs that the test feeds,
// and timers on a clock that only the test moves (Headless::advance).
// Threads: the test's main thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/core/backend/backend.hpp"
#include "framework/core/backend/key_source.hpp"

namespace kestrin::framework::headless {

struct Headless;

struct Keys final : KeySource {
  explicit Keys(Headless& owner) : backend(owner) {}
  Headless& backend;

  // Set by the test.
  bool answer_with_prompt = true;
  bool answer = true;
  int untrusted_polls = 0;  // trusted() answers false this many times first

  KeySink sink;  // set once started ("watch keys")
  // A key as the source saw it; nothing before the source is started.
  void feed(const ObservedKey& key);

  Result<void> start(KeySink sink) override;  // fails when the backend's `failing` has "keys"
  bool trusted_with_prompt() override;          // "trusted_with_prompt"
  bool trusted() override;                      // "trusted"
};

struct Shortcuts final : ShortcutGrabs {
  explicit Shortcuts(Headless& owner) : backend(owner) {}
  Headless& backend;

  std::vector<Hotkey> taken;  // set by the test: grabbed by another application
  std::vector<Hotkey> grabbed;
  ShortcutSink sink;  // set once started ("start shortcuts")
  // The user presses or lets go of a grabbed hotkey.
  void fire(const Hotkey& hotkey, ShortcutState state);

  Result<void> start(ShortcutSink sink) override;  // fails when `failing` has "shortcuts"
  Result<void> grab(const Hotkey& hotkey, std::string_view text) override;  // "grab <text>"
  void ungrab(const Hotkey& hotkey) override;                              // "ungrab <code>"
  void ungrab_all() override;                                              // "ungrab all"
  bool is_grabbed(const Hotkey& hotkey) const override;
};

struct Clock {
  struct Timer {
    Backend::TimerId id = 0;
    std::chrono::milliseconds due{0};
    std::function<void()> task;
  };
  std::chrono::milliseconds now{0};
  std::vector<Timer> timers;  // pending, in the order set
  Backend::TimerId next_id = 1;
};

}  // namespace kestrin::framework::headless
