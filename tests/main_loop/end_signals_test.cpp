// The session's ending signals on a real GApplication and main loop: each one quits it as Quit
// does (its shutdown runs, the run's status is 0), and one more while it is quitting ends the
// process at once with that signal, without waiting for the loop.
#include "framework/backends/linux/end_signals.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace kestrin::framework {
namespace {

const int ending_signals[] = {SIGTERM, SIGHUP, SIGINT};

struct Ending {
  int signal_number = 0;
  bool shut_down = false;
  bool signal_again_at_shutdown = false;
};

// Runs an application that raises the signal once it is up, and answers its run's status.
int run_until_signalled(Ending& run) {
  GApplication* application = g_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
  auto handlers = quit_on_end_signals(application);
  g_signal_connect(application, "activate", G_CALLBACK(+[](GApplication* app, gpointer data) {
                     g_application_hold(app);
                     std::raise(static_cast<Ending*>(data)->signal_number);
                   }), &run);
  g_signal_connect(application, "shutdown", G_CALLBACK(+[](GApplication*, gpointer data) {
                     auto* r = static_cast<Ending*>(data);
                     r->shut_down = true;
                     if (r->signal_again_at_shutdown) std::raise(r->signal_number);
                   }), &run);
  const int status = g_application_run(application, 0, nullptr);
  g_object_unref(application);
  return status;
}

// Ends the process with 7 when the run ended with status 0 after its shutdown.
[[noreturn]] void quit_by(int signal_number) {
  Ending run{signal_number, false, false};
  const int status = run_until_signalled(run);
  std::_Exit(status == 0 && run.shut_down ? 7 : 1);
}

[[noreturn]] void quit_by_and_signal_again(int signal_number) {
  Ending run{signal_number, false, true};
  run_until_signalled(run);
  std::_Exit(0);
}

// GLib runs a worker thread of its own: each death test starts a fresh process.
class EndSignals : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(EndSignals, EachQuitsThroughShutdownWithStatusZero) {
  for (int signal_number : ending_signals) {
    SCOPED_TRACE(signal_number);
    // In a child of its own: the handlers, once used, leave the signal to its default action.
    EXPECT_EXIT(quit_by(signal_number), ::testing::ExitedWithCode(7), "");
  }
}

TEST_F(EndSignals, ASecondSignalWhileQuittingEndsAtOnce) {
  for (int signal_number : ending_signals) {
    SCOPED_TRACE(signal_number);
    EXPECT_EXIT(quit_by_and_signal_again(signal_number), ::testing::KilledBySignal(signal_number), "");
  }
}

}  // namespace
}  // namespace kestrin::framework
