// The check that the core's main-thread entry points run there, asked of the backend. Compiled
// into development builds only (KESTRIN_THREAD_CHECKS outside Release): a call from the wrong
// thread writes one line naming the function and aborts, so the fault shows where it happens.
// Threads: any.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "framework/core/app_core.hpp"

namespace kestrin::framework::core {

[[noreturn]] inline void main_thread_violated(const char* function) {
  std::fprintf(stderr, "kestrin: %s called off the main thread\n", function);
  std::fflush(stderr);
  std::abort();
}

}  // namespace kestrin::framework::core

#if KESTRIN_THREAD_CHECKS
#define KESTRIN_CORE_REQUIRE_MAIN_THREAD(core) \
  ((core).backend->on_main_thread() ? (void)0 : ::kestrin::framework::core::main_thread_violated(__func__))
#else
#define KESTRIN_CORE_REQUIRE_MAIN_THREAD(core) ((void)0)
#endif
