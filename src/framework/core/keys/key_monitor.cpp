// The key monitors and the permission questions (framework/api/key_monitor.hpp) over the
// backend's key source.
#include <utility>

#include "framework/core/app_core.hpp"
#include "framework/core/main_thread_check.hpp"
#include "framework/api/key_monitor.hpp"

namespace kestrin::framework {
namespace {

Result<void> ensure_source(core::AppCore& core) {
  KESTRIN_CORE_REQUIRE_MAIN_THREAD(core);
  if (core.key_monitors.source_started) return success();
  // The source belongs to the backend, which the core owns: it cannot call after the core goes.
  core::AppCore* owner = &core;
  auto started = core.backend->key_source().start(
      [owner](const ObservedKey& key) { core::dispatch_key(owner->key_monitors, key); });
  if (!started) return started;
  core.key_monitors.source_started = true;
  return success();
}

}  // namespace

Result<void> add_global_monitor(const AppHandle& app, std::uint64_t mask,
                                std::function<void(const KeyEvent&)> handler) {
  core::AppCore& core = *app.state;
  if (auto started = ensure_source(core); !started) return started;
  core.key_monitors.global.push_back({mask, std::move(handler)});
  return success();
}

Result<void> add_local_monitor(const AppHandle& app, std::uint64_t mask,
                               std::function<KeyEvent(const KeyEvent&)> handler) {
  core::AppCore& core = *app.state;
  if (auto started = ensure_source(core); !started) return started;
  core.key_monitors.local.push_back({mask, std::move(handler)});
  return success();
}

bool is_process_trusted_with_prompt(const AppHandle& app) {
  return app.state->backend->key_source().trusted_with_prompt();
}

bool is_process_trusted(const AppHandle& app) {
  return app.state->backend->key_source().trusted();
}

}  // namespace kestrin::framework
