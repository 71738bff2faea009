// The thread that owns GTK and WebKit, and the core's main-thread check
// (framework/core/main_thread_check.hpp) asked of it at the backend's entry points.
// Threads: any.
#pragma once

#include <unistd.h>

#include "framework/core/main_thread_check.hpp"

namespace kestrin::framework {

// The process's initial thread, where the application is built and its loop runs. Asked on
// every page call and event: a thread's answer never changes, so it is worked out once per
// thread rather than with two system calls each time.
inline bool is_main_thread() {
  thread_local const bool main = ::gettid() == ::getpid();
  return main;
}

}  // namespace kestrin::framework

#define KESTRIN_REQUIRE_MAIN_THREAD() KESTRIN_CHECK_MAIN_THREAD(::kestrin::framework::is_main_thread())
