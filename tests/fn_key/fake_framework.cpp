#include "fake_framework.hpp"

#include <string>
#include <thread>
#include <utility>

#include "framework/app.hpp"

namespace kestrin::fn_key::testing {

void FakeFramework::record(std::string call) {
  {
    std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
  }
  changed.notify_all();
}

void FakeFramework::wait_for_calls(std::size_t n) {
  std::unique_lock lock(mutex);
  changed.wait(lock, [&] { return calls.size() >= n; });
}

std::vector<std::string> FakeFramework::take_calls() {
  std::lock_guard lock(mutex);
  return std::exchange(calls, {});
}

std::function<void()> FakeFramework::take_posted() {
  std::unique_lock lock(mutex);
  changed.wait(lock, [&] { return !posted.empty(); });
  auto task = std::move(posted.front());
  posted.pop_front();
  return task;
}

void FakeFramework::run_posted() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex);
      if (posted.empty()) return;
      task = std::move(posted.front());
      posted.pop_front();
    }
    task();
  }
}

void FakeFramework::wait_for_posted() {
  std::unique_lock lock(mutex);
  changed.wait(lock, [&] { return !posted.empty(); });
}

void FakeFramework::reset() {
  std::lock_guard lock(mutex);
  calls.clear();
  quick_exists = true;
  show_fails = false;
  monitors_fail = false;
  trusted_with_prompt = trusted = true;
  untrusted_polls = 0;
  post_inline_on = {};
  main_thread = std::this_thread::get_id();
  global_mask = local_mask = 0;
  global_handler = nullptr;
  local_handler = nullptr;
  posted.clear();
}

FakeFramework& fake() {
  static auto* instance = new FakeFramework;
  return *instance;
}

}  // namespace kestrin::fn_key::testing

namespace kestrin::framework {

using fn_key::testing::fake;

namespace {

// Off the main thread a window or page request waits in the loop's queue, as in the real one.
bool queued_off_main(std::function<void()> request) {
  {
    std::lock_guard lock(fake().mutex);
    if (std::this_thread::get_id() == fake().main_thread) return false;
    fake().posted.push_back(std::move(request));
  }
  fake().changed.notify_all();
  return true;
}

}  // namespace

std::optional<Window> get_window(const AppHandle& app, std::string_view label) {
  std::lock_guard lock(fake().mutex);
  if (label == "quick" && fake().quick_exists) return Window{app, std::string(label)};
  return std::nullopt;
}

Result<void> show(const Window& window) {
  if (queued_off_main([label = window.label] { fake().record("show " + label); })) return success();
  fake().record("show " + window.label);
  std::lock_guard lock(fake().mutex);
  if (fake().show_fails) return kestrin::fail("cannot show");
  return success();
}

Result<void> emit_to(const AppHandle&, std::string_view target, std::string_view event,
                     const nlohmann::json& payload) {
  std::string call = "emit " + std::string(target) + " " + std::string(event) + " " + payload.dump();
  if (queued_off_main([call] { fake().record(call); })) return success();
  fake().record("emit " + std::string(target) + " " + std::string(event) + " " + payload.dump());
  return success();
}

Result<void> post(const AppHandle&, std::function<void()> task) {
  fake().record("post");
  {
    std::unique_lock lock(fake().mutex);
    if (fake().post_inline_on == std::this_thread::get_id()) {
      lock.unlock();
      task();
      return success();
    }
    fake().posted.push_back(std::move(task));
  }
  fake().changed.notify_all();
  return success();
}

Result<void> add_global_monitor(const AppHandle&, std::uint64_t mask,
                                std::function<void(const KeyEvent&)> handler) {
  {
    std::lock_guard lock(fake().mutex);
    fake().global_mask = mask;
    fake().global_handler = std::move(handler);
  }
  fake().record("add_global_monitor");
  if (fake().monitors_fail) return kestrin::fail("key watch: the X server's XInput is older than 2.1");
  return success();
}

Result<void> add_local_monitor(const AppHandle&, std::uint64_t mask,
                               std::function<KeyEvent(const KeyEvent&)> handler) {
  {
    std::lock_guard lock(fake().mutex);
    fake().local_mask = mask;
    fake().local_handler = std::move(handler);
  }
  fake().record("add_local_monitor");
  if (fake().monitors_fail) return kestrin::fail("key watch: the X server's XInput is older than 2.1");
  return success();
}

bool is_process_trusted_with_prompt() {
  fake().record("trusted_with_prompt");
  std::lock_guard lock(fake().mutex);
  return fake().trusted_with_prompt;
}

bool is_process_trusted() {
  fake().record("trusted");
  std::lock_guard lock(fake().mutex);
  if (fake().untrusted_polls > 0) {
    --fake().untrusted_polls;
    return false;
  }
  return fake().trusted;
}

}  // namespace kestrin::framework
