// The check that main-thread entry points run there, for the core and the backends alike.
// Compiled into development builds only (KESTRIN_THREAD_CHECKS outside Release): a call from
// the wrong thread writes one line naming the function and aborts, so the fault shows where it
// happens, not later in the platform's toolkit.
// Threads: any.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace kestrin::framework::core {

[[noreturn]] inline void main_thread_violated(const char* function) {
  std::fprintf(stderr, "kestrin: %s called off the main thread\n", function);
  std::fflush(stderr);
  std::abort();
}

}  // namespace kestrin::framework::core

#if KESTRIN_THREAD_CHECKS
// `on_main` is the backend's answer, asked only where the checks are compiled in.
#define KESTRIN_CHECK_MAIN_THREAD(on_main) \
  ((on_main) ? (void)0 : ::kestrin::framework::core::main_thread_violated(__func__))
#else
#define KESTRIN_CHECK_MAIN_THREAD(on_main) ((void)0)
#endif

// In the core, the backend answers.
#define KESTRIN_CORE_REQUIRE_MAIN_THREAD(core) KESTRIN_CHECK_MAIN_THREAD((core).backend->on_main_thread())
