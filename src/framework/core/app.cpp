// The application's portable steps: the core record's start, task posting, the run events.
#include <utility>

#include "base/fatal_exit.hpp"
#include "framework/core/app_core.hpp"

namespace kestrin::framework::core {

Result<void> init_core(AppCore& core, Builder builder, std::string bridge_key) {
  if (builder.context.frontend.kind == FrontendKind::url) {
    auto site = url::parse(builder.context.frontend.url);
    if (!site) return fail("the front-end URL does not parse: " + std::string(site.error().text()));
    core.site = std::move(site).value();
  }
  core.bridge_key = std::move(bridge_key);
  core.builder = std::move(builder);
  return success();
}

void activate(const AppHandle& app) {
  AppCore& core = core_of(app);
  if (!core.ready) {
    core.ready = true;
    for (auto& service : core.builder.services) {
      if (service.on_ready) service.on_ready(app);
    }
    if (core.builder.setup) {
      Result<void> done = core.builder.setup(app);
      if (!done) fatal_exit("Failed to setup app: " + done.error());
    }
    if (core.on_run_event) core.on_run_event(app, RunEvent{RunEventKind::ready, false});
    return;
  }
  // Launched again while running: the reopen event.
  bool any_visible = false;
  for (const auto& [label, entry] : core.entries) {
    if (core.backend->is_visible(label)) any_visible = true;
  }
  if (core.on_run_event) core.on_run_event(app, RunEvent{RunEventKind::reopen, any_visible});
}

}  // namespace kestrin::framework::core

namespace kestrin::framework {

Result<void> post(const AppHandle& app, std::function<void()> task) {
  if (!app.state) return fail("the event loop is gone");
  return core::core_of(app).backend->post(std::move(task));
}

const Context& context(const AppHandle& app) { return core::core_of(app).builder.context; }

const Asset* find_asset(const Context& context, const std::string& path) {
  for (const Asset& asset : context.assets) {
    if (asset.path == path) return &asset;
  }
  return nullptr;
}

}  // namespace kestrin::framework
