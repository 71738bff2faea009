// The key source on X11: the one key watch of the process, whose keys the core hands to its
// monitors.
#include <memory>
#include <utility>

#include "framework/backends/linux/main_thread.hpp"
#include "framework/backends/gtk/x11/x11_keys.hpp"

namespace kestrin::framework::x11 {
namespace {

struct X11KeySource final : KeySource {
  KeyWatchPtr watch;

  Result<void> start(KeySink sink) override {
    KESTRIN_REQUIRE_MAIN_THREAD();
    if (watch) return success();
    auto started = start_key_watch(std::move(sink));
    if (!started) return fail(started.error());
    watch = std::move(started).value();
    return success();
  }

  // X11 lets every client observe keys.
  bool trusted_with_prompt() override { return true; }
  bool trusted() override { return true; }
};

}  // namespace

std::unique_ptr<KeySource> make_key_source() { return std::make_unique<X11KeySource>(); }

}  // namespace kestrin::framework::x11
