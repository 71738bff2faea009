// The core's main-thread check: an entry point of the core called off the main thread ends the
// development build with one line naming it, asked of the backend.
#include <gtest/gtest.h>

#include <thread>

#include "framework/core/app_core.hpp"
#include "framework/backends/headless/headless.hpp"

namespace kestrin::framework {
namespace {

TEST(CoreMainThreadCheck, AnEntryPointCalledOffTheMainThreadAbortsNamingIt) {
#if !KESTRIN_THREAD_CHECKS
  GTEST_SKIP() << "the checks are compiled out of this build";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  headless::ScopedApp scoped;
  core::AppCore& core = *scoped.app.state;
  // On the main thread it passes.
  core::remove_listener(core, core::add_listener(core, "e", "main", std::nullopt, 1), "main");

  EXPECT_DEATH(
      {
        std::thread other([&] { (void)core::add_listener(core, "e", "main", std::nullopt, 1); });
        other.join();
      },
      "kestrin: add_listener called off the main thread");
}

}  // namespace
}  // namespace kestrin::framework
