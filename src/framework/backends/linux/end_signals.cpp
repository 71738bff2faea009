// The ending signals (end_signals.hpp).
#include "framework/backends/linux/end_signals.hpp"

#include "framework/backends/linux/quit_application.hpp"

#include <glib-unix.h>

#include <csignal>
#include <iterator>
#include <tuple>
#include <utility>

namespace kestrin::framework {
namespace {

constexpr int ending_signals[] = {SIGTERM, SIGHUP, SIGINT};
static_assert(std::size(ending_signals) == std::tuple_size_v<decltype(EndSignals::sources)>);

gboolean on_ending_signal(gpointer data) {
  auto* handlers = static_cast<EndSignals*>(data);
  GApplication* application = handlers->application;
  // A second signal must not wait for a loop that may be stuck in the quit: the handlers go
  // now, and that signal's default action ends the process.
  handlers->remove();
  for (int signal_number : ending_signals) std::signal(signal_number, SIG_DFL);
  quit_application(application);
  return G_SOURCE_REMOVE;
}

}  // namespace

void EndSignals::remove() {
  for (guint& source : sources) {
    if (source != 0) g_source_remove(std::exchange(source, 0));
  }
}

EndSignals::~EndSignals() { remove(); }

std::unique_ptr<EndSignals> quit_on_end_signals(GApplication* application) {
  auto handlers = std::make_unique<EndSignals>();
  handlers->application = application;
  for (std::size_t i = 0; i < std::size(ending_signals); ++i) {
    handlers->sources[i] = g_unix_signal_add(ending_signals[i], on_ending_signal, handlers.get());
  }
  return handlers;
}

}  // namespace kestrin::framework
