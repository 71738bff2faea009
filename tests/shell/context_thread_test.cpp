// The context thread: started with an 8 MiB stack, waited for, and a start that fails is named
// with the system's error.
#include "shell/context_thread.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <thread>

namespace kestrin {
namespace {

std::size_t stack_asked = 0;
int refuse_with = 0;

// Notes the stack size asked for, then starts the thread for real, or refuses as the system may.
int observed_start(pthread_t* thread, const pthread_attr_t* attributes, void* (*body)(void*), void* data) {
  pthread_attr_getstacksize(attributes, &stack_asked);
  if (refuse_with != 0) return refuse_with;
  return pthread_create(thread, attributes, body, data);
}

// The process default for new threads, set small for one test, so that a thread started
// without its own stack size shows.
class SmallDefaultStack {
 public:
  SmallDefaultStack() {
    pthread_getattr_default_np(&saved_);
    pthread_attr_t small;
    pthread_attr_init(&small);
    pthread_attr_setstacksize(&small, 1024 * 1024);
    pthread_setattr_default_np(&small);
    pthread_attr_destroy(&small);
  }
  ~SmallDefaultStack() {
    pthread_setattr_default_np(&saved_);
    pthread_attr_destroy(&saved_);
  }

 private:
  pthread_attr_t saved_;
};

TEST(ContextThread, RunsTheJobOnItsOwnThreadWithAnEightMebibyteStackAndWaits) {
  SmallDefaultStack small_default;
  stack_asked = 0;
  refuse_with = 0;
  std::thread::id ran_on;
  bool done = false;

  Result<void> result = run_on_context_thread(
      [&] {
        ran_on = std::this_thread::get_id();
        done = true;
      },
      observed_start);

  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(stack_asked, std::size_t{8} * 1024 * 1024);
  EXPECT_TRUE(done) << "returned before the job ended";
  EXPECT_NE(ran_on, std::this_thread::get_id());
}

TEST(ContextThread, AThreadThatCannotStartIsNamedWithTheSystemsError) {
  refuse_with = EAGAIN;
  bool ran = false;

  Result<void> result = run_on_context_thread([&] { ran = true; }, observed_start);

  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "unable to create thread with 8MiB stack: Resource temporarily unavailable");
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace kestrin
