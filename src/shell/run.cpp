#include "shell/run.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "base/fatal_exit.hpp"
#include "framework/api/app.hpp"
#include "framework/api/global_shortcut.hpp"
#include "framework/api/opener.hpp"
#include "shell/context_thread.hpp"
#include "shell/dispatcher.hpp"
#include "shell/main_window.hpp"
#include "shell/oauth_service.hpp"
#include "shell/own_page.hpp"
#include "shell/quick_panel.hpp"
#include "shell/setup.hpp"

namespace kestrin {
namespace {

// The configuration is built on its own thread with a large stack, and the main thread waits.
framework::Context build_context() {
  std::optional<Result<framework::Context>> result;
  Result<void> started = run_on_context_thread([&result] { result.emplace(framework::make_context()); });
  if (!started) stop(started.error());
  if (!result || !result->ok()) {
    stop("failed to create the generated application context" + (result ? ": " + result->error() : std::string()));
  }
  return std::move(*result).value();
}

}  // namespace

void stop(const std::string& message) { fatal_exit(message); }

void run(framework::BuilderOptions options) {
  framework::Context context = build_context();

  if (context.frontend.kind != framework::FrontendKind::url) {
    stop("the front-end location (frontendDist) in the configuration must be the site's address, a URL");
  }
  auto parsed = url::parse(context.frontend.url);
  if (!parsed) {
    stop("the front-end location (frontendDist) in the configuration must be the site's address, a URL: " +
         std::string(parsed.error().text()));
  }
  const url::Url site_for_navigation = parsed.value();
  const url::Url site_for_downloads = parsed.value();
  const url::Url site_for_setup = parsed.value();

  framework::Builder builder;
  builder.context = std::move(context);
  builder.options = std::move(options);
  builder.services.push_back(oauth_service());
  builder.services.push_back(framework::opener_service(true));
  builder.services.push_back(framework::global_shortcut_service(shortcut_handler));
  builder.command_handler = dispatch;
  builder.window_event_hook = on_window_event;
  framework::Service navigation;
  navigation.name = "navigation";
  navigation.navigation = navigation_guard(site_for_navigation);
  builder.services.push_back(std::move(navigation));
  builder.setup = [site_for_downloads, site_for_setup](const framework::AppHandle& app) {
    return setup(app, site_for_downloads, site_for_setup);
  };

  auto app = framework::build(std::move(builder));
  if (!app) stop("failed to build the application: " + app.error());
  framework::run(*app, on_run_event);
}

}  // namespace kestrin
