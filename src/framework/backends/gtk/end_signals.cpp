// The ending signals (end_signals.hpp).
#include "framework/backends/gtk/end_signals.hpp"

#include <glib-unix.h>

#include <csignal>
#include <iterator>
#include <utility>

namespace kestrin::framework {
namespace {

constexpr int ending_signals[] = {SIGTERM, SIGHUP, SIGINT};

// The handlers' sources, while they are installed; main thread only.
guint handler_sources[std::size(ending_signals)] = {};

gboolean on_ending_signal(gpointer application) {
  // A second signal must not wait for a loop that may be stuck in the quit: the handlers go
  // now, and that signal's default action ends the process.
  for (guint& source : handler_sources) {
    if (source != 0) g_source_remove(std::exchange(source, 0));
  }
  for (int signal_number : ending_signals) std::signal(signal_number, SIG_DFL);
  g_application_quit(G_APPLICATION(application));
  return G_SOURCE_REMOVE;
}

}  // namespace

void quit_on_end_signals(GApplication* application) {
  for (std::size_t i = 0; i < std::size(ending_signals); ++i) {
    handler_sources[i] = g_unix_signal_add(ending_signals[i], on_ending_signal, application);
  }
}

}  // namespace kestrin::framework
