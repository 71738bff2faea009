// The application's portable steps: building it (the run's bridge key, the backend), the event
// loop's run events, task posting, and the opener's hand-off to the platform.
#include <sys/random.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/fatal_exit.hpp"
#include "framework/core/app_core.hpp"
#include "framework/core/main_thread_check.hpp"
#include "framework/api/opener.hpp"

namespace kestrin::framework::core {
namespace {

// The page-call key of this run, from the OS CSPRNG: 32 bytes as hex.
Result<std::string> random_key() {
  unsigned char bytes[32];
  std::size_t filled = 0;
  while (filled < sizeof bytes) {
    ssize_t n = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(std::string("no random bytes for the bridge key: ") + std::strerror(errno));
    }
    filled += static_cast<std::size_t>(n);
  }
  static const char hex[] = "0123456789abcdef";
  std::string key;
  for (unsigned char b : bytes) {
    key += hex[b >> 4];
    key += hex[b & 15];
  }
  return key;
}

}  // namespace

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

BackendOptions backend_options(const Builder& builder) {
  BackendOptions options;
  options.product_name = builder.context.product_name;
  options.identifier = builder.context.identifier;
  options.window_icon = builder.context.window_icon;
  options.stand_ins = builder.options;
  return options;
}

void activate(const AppHandle& app) {
  AppCore& core = *app.state;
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
    if (entry.window && entry.window->is_visible()) any_visible = true;
  }
  if (core.on_run_event) core.on_run_event(app, RunEvent{RunEventKind::reopen, any_visible});
}

}  // namespace kestrin::framework::core

namespace kestrin::framework {

Result<AppHandle> build(Builder builder) {
  auto core = std::make_shared<core::AppCore>();
  auto key = core::random_key();
  if (!key) return fail(key.error());
  const BackendOptions options = core::backend_options(builder);
  if (auto started = core::init_core(*core, std::move(builder), std::move(key).value()); !started) {
    return fail(started.error());
  }
  auto backend = make_backend(options, core);
  if (!backend) return fail(backend.error());
  core->backend = std::move(backend).value();
  return AppHandle{core};
}

void run(const AppHandle& app, RunEventCallback on_run_event) {
  core::AppCore& core = *app.state;
  KESTRIN_CORE_REQUIRE_MAIN_THREAD(core);
  core.on_run_event = std::move(on_run_event);
  // The loop's activations hold the record weakly: the record owns the backend that keeps them.
  LoopEnd end = core.backend->run_loop([weak = std::weak_ptr<core::AppCore>(app.state)] {
    if (auto held = weak.lock()) core::activate(AppHandle{std::move(held)});
  });
  // Another instance runs and has the launch (its reopen event): this one leaves quietly.
  if (!end) std::exit(0);
  // The loop has ended: from here on posts fail, and nothing queued runs on any thread.
  if (core.on_run_event) core.on_run_event(app, RunEvent{RunEventKind::exit, false});
  std::exit(*end);
}

Result<void> post(const AppHandle& app, std::function<void()> task) {
  if (!app.state) return fail("the event loop is gone");
  return app.state->backend->post(std::move(task));
}

const Context& context(const AppHandle& app) { return app.state->builder.context; }

void post_after(const AppHandle& app, std::chrono::milliseconds delay, std::function<void()> task) {
  core::AppCore& core = *app.state;
  KESTRIN_CORE_REQUIRE_MAIN_THREAD(core);
  (void)core.backend->post_after(delay, std::move(task));
}

Result<std::filesystem::path> downloads_folder(const AppHandle& app) {
  return app.state->backend->folders().downloads();
}

}  // namespace kestrin::framework
