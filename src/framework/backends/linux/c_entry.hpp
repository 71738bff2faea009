// Entries from C (GLib sources, GTK signal handlers, GDK filters): an exception must never
// unwind into C code, so each entry runs its work through `guarded`, which turns an escaping
// exception into one standard-error line naming the entry and answers a fallback value.
// Threads: any.
#pragma once

#include <cstdio>
#include <exception>
#include <type_traits>
#include <utility>

namespace kestrin::framework::gtk {

inline void report_escaped(const char* where, const char* what) {
  std::fprintf(stderr, "kestrin: %s failed: %s\n", where, what);
  std::fflush(stderr);
}

// Runs `work`; on an exception writes one line and returns `fallback` (for void work, nothing).
template <class Fallback, class Work>
auto guarded(const char* where, Fallback fallback, Work&& work) noexcept {
  try {
    return std::forward<Work>(work)();
  } catch (const std::exception& error) {
    report_escaped(where, error.what());
  } catch (...) {
    report_escaped(where, "an exception that is not a std::exception");
  }
  return static_cast<std::invoke_result_t<Work>>(fallback);
}

template <class Work>
void guarded(const char* where, Work&& work) noexcept {
  try {
    std::forward<Work>(work)();
  } catch (const std::exception& error) {
    report_escaped(where, error.what());
  } catch (...) {
    report_escaped(where, "an exception that is not a std::exception");
  }
}

}  // namespace kestrin::framework::gtk
