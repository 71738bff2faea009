// A stand-in for the framework functions that tell, monitor and listen call, so the glue can be
// tested without a display. It records every call in order and keeps the installed monitors.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/key_monitor.hpp"

namespace kestrin::fn_key::testing {

struct FakeFramework {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> calls;  // "show quick", "emit quick quick:tap null", ...
  bool quick_exists = true;
  bool show_fails = false;
  bool monitors_fail = false;  // add_*_monitor answer an error, as when X has no XInput 2.1
  bool trusted_with_prompt = true;
  bool trusted = true;
  int untrusted_polls = 0;  // is_process_trusted answers false this many times first
  // post runs the task at once when called on this thread, as an event loop may for its own
  // thread; from any other thread (and by default) tasks wait in `posted`.
  std::thread::id post_inline_on;
  // The thread that plays the main thread (the one that reset the fake). show and emit_to from
  // any other thread are queued to `posted`, as the real framework queues them to the loop.
  std::thread::id main_thread = std::this_thread::get_id();
  std::uint64_t global_mask = 0, local_mask = 0;
  std::function<void(const framework::KeyEvent&)> global_handler;
  std::function<framework::KeyEvent(const framework::KeyEvent&)> local_handler;
  std::deque<std::function<void()>> posted;

  void record(std::string call);
  void wait_for_calls(std::size_t n);
  std::vector<std::string> take_calls();
  std::function<void()> take_posted();  // waits for one
  void run_posted();                     // runs what is queued now, oldest first
  void wait_for_posted();                // until a task is queued
  void reset();
};

// One per process and never destroyed: detached hold timers may still call into it after a
// test has ended.
FakeFramework& fake();

}  // namespace kestrin::fn_key::testing
