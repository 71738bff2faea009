#include "framework/backends/headless/headless_keys.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "framework/backends/headless/headless.hpp"

namespace kestrin::framework::headless {

void Keys::feed(const ObservedKey& key) {
  if (auto copy = sink) copy(key);
}

Result<void> Keys::start(KeySink key_sink) {
  backend.record("watch keys");
  if (backend.failing.count("keys")) return fail("key watch: the X server's XInput is older than 2.1");
  sink = std::move(key_sink);
  return success();
}

bool Keys::trusted_with_prompt() {
  backend.record("trusted_with_prompt");
  return answer_with_prompt;
}

bool Keys::trusted() {
  backend.record("trusted");
  if (untrusted_polls > 0) {
    --untrusted_polls;
    return false;
  }
  return answer;
}

void Shortcuts::fire(const Hotkey& hotkey, ShortcutState state) {
  if (!is_grabbed(hotkey)) return;
  if (auto copy = sink) copy(hotkey, state);
}

Result<void> Shortcuts::start(ShortcutSink shortcut_sink) {
  if (sink) return success();
  backend.record("start shortcuts");
  if (backend.failing.count("shortcuts")) return fail("global shortcuts: no X11 display");
  sink = std::move(shortcut_sink);
  return success();
}

Result<void> Shortcuts::grab(const Hotkey& hotkey, std::string_view text) {
  backend.record("grab " + std::string(text));
  if (std::find(taken.begin(), taken.end(), hotkey) != taken.end()) {
    return fail("shortcut " + std::string(text) + " is already taken by another application");
  }
  grabbed.push_back(hotkey);
  return success();
}

void Shortcuts::ungrab(const Hotkey& hotkey) {
  auto found = std::find(grabbed.begin(), grabbed.end(), hotkey);
  if (found == grabbed.end()) return;
  backend.record("ungrab " + hotkey.code);
  grabbed.erase(found);
}

void Shortcuts::ungrab_all() {
  backend.record("ungrab all");
  grabbed.clear();
}

bool Shortcuts::is_grabbed(const Hotkey& hotkey) const {
  return std::find(grabbed.begin(), grabbed.end(), hotkey) != grabbed.end();
}

Backend::TimerId Headless::post_after(std::chrono::milliseconds delay, std::function<void()> task) {
  const TimerId id = clock.next_id++;
  clock.timers.push_back({id, clock.now + std::max(delay, std::chrono::milliseconds(0)), std::move(task)});
  return id;
}

void Headless::cancel_timer(TimerId timer) {
  std::erase_if(clock.timers, [&](const Clock::Timer& t) { return t.id == timer; });
}

void Headless::advance(std::chrono::milliseconds by) {
  const std::chrono::milliseconds until = clock.now + by;
  for (;;) {
    // The earliest due by then; of those due together, the first set.
    auto next = clock.timers.end();
    for (auto it = clock.timers.begin(); it != clock.timers.end(); ++it) {
      if (it->due <= until && (next == clock.timers.end() || it->due < next->due)) next = it;
    }
    if (next == clock.timers.end()) break;
    clock.now = next->due;
    std::function<void()> task = std::move(next->task);
    clock.timers.erase(next);
    task();  // may set or cancel timers
  }
  clock.now = until;
}

}  // namespace kestrin::framework::headless
