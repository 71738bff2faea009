// The thread that owns GTK and WebKit, and the check that framework entry points run there.
// KESTRIN_REQUIRE_MAIN_THREAD() is compiled into development builds only (the build defines
// KESTRIN_THREAD_CHECKS outside Release): there a call from the wrong thread writes one line
// naming the function and aborts, so the fault shows where it happens, not later in GTK.
// Threads: any.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace kestrin::framework {

// The process's initial thread, where the application is built and its loop runs. Asked on
// every page call and event: a thread's answer never changes, so it is worked out once per
// thread rather than with two system calls each time.
inline bool is_main_thread() {
  thread_local const bool main = ::gettid() == ::getpid();
  return main;
}

[[noreturn]] inline void main_thread_violated(const char* function) {
  std::fprintf(stderr, "kestrin: %s called off the main thread\n", function);
  std::fflush(stderr);
  std::abort();
}

}  // namespace kestrin::framework

#if KESTRIN_THREAD_CHECKS
#define KESTRIN_REQUIRE_MAIN_THREAD() \
  (::kestrin::framework::is_main_thread() ? (void)0 : ::kestrin::framework::main_thread_violated(__func__))
#else
#define KESTRIN_REQUIRE_MAIN_THREAD() ((void)0)
#endif
