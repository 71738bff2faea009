// The thread the application context is built on: one with an 8 MiB stack, which the caller
// waits for.
// Threads: called once, on the main thread, before the event loop starts.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>

#include "base/result.hpp"

namespace kestrin {

inline constexpr std::size_t context_stack_size = 8 * 1024 * 1024;

// pthread_create's shape: tests pass their own to see the attributes the thread gets.
using ThreadStart = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

// Runs `job` on a new thread with a context_stack_size stack and waits for it to end. When the
// thread cannot be started: "unable to create thread with 8MiB stack: " and the system's error,
// and `job` does not run.
Result<void> run_on_context_thread(const std::function<void()>& job, ThreadStart start = pthread_create);

}  // namespace kestrin
