// The application on GTK: building it, the event loop, the ready/reopen run events, task posting.
#include <gdk/gdkx.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <iostream>

#include "base/fatal_exit.hpp"
#include "framework/gtk/app_state.hpp"
#include "framework/gtk/c_entry.hpp"
#include "framework/gtk/main_thread.hpp"

namespace kestrin::framework {
namespace {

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

// Web data lives in the per-user places named by the application's identifier.
gtk::GObjectPtr<WebKitWebContext> make_web_context(const Context& context) {
  gtk::CharsPtr data_dir(g_build_filename(g_get_user_data_dir(), context.identifier.c_str(), nullptr));
  gtk::CharsPtr cache_dir(g_build_filename(g_get_user_cache_dir(), context.identifier.c_str(), nullptr));
  auto manager = gtk::adopt(webkit_website_data_manager_new(
      "base-data-directory", data_dir.get(), "base-cache-directory", cache_dir.get(), nullptr));
  auto web_context = gtk::adopt(webkit_web_context_new_with_website_data_manager(manager.get()));
  webkit_web_context_set_cache_model(web_context.get(), WEBKIT_CACHE_MODEL_WEB_BROWSER);
  return web_context;
}

void activate(AppHandle* holder) {
  AppState& state = *holder->state;
  if (!state.ready) {
    state.ready = true;
    for (auto& service : state.builder.services) {
      if (service.on_ready) service.on_ready(*holder);
    }
    if (state.builder.setup) {
      Result<void> done = state.builder.setup(*holder);
      if (!done) fail_start("Failed to setup app: " + done.error());
    }
    if (state.on_run_event) state.on_run_event(*holder, RunEvent{RunEventKind::ready, false});
    return;
  }
  // Launched again while running: the reopen event.
  bool any_visible = false;
  for (auto& [label, record] : state.windows) {
    if (gtk_widget_get_visible(GTK_WIDGET(record->window))) any_visible = true;
  }
  if (state.on_run_event) state.on_run_event(*holder, RunEvent{RunEventKind::reopen, any_visible});
}

void on_activate(GApplication*, gpointer data) {
  gtk::guarded("the activate handler", [&] { activate(static_cast<AppHandle*>(data)); });
}

}  // namespace

void fail_start(const std::string& message) { fatal_exit(message); }

bool on_main_thread() { return is_main_thread(); }

const Context& context(const AppHandle& app) { return app.state->builder.context; }

Result<AppHandle> build(Builder builder) {
  KESTRIN_REQUIRE_MAIN_THREAD();
  gdk_set_allowed_backends("x11");
  // Window class and instance name shared with the desktop entry, so launchers group windows.
  g_set_prgname("kestrin");
  gdk_set_program_class("Kestrin");
  g_set_application_name(builder.context.product_name.c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    return fail("cannot open the display (is DISPLAY set?)");
  }
  // Overlay scrollbars flash after every load and fade out, a fade the web views redraw in
  // software for seconds while the user does nothing; classic scrollbars cost nothing at rest.
  g_object_set(gtk_settings_get_default(), "gtk-overlay-scrolling", FALSE, nullptr);

  auto state = std::make_shared<AppState>();
  state->main_thread = std::this_thread::get_id();
  if (builder.context.frontend.kind == FrontendKind::url) {
    auto site = url::parse(builder.context.frontend.url);
    if (!site) return fail("the front-end URL does not parse: " + std::string(site.error().text()));
    state->site = std::move(site).value();
  }
  auto key = random_key();
  if (!key) return fail(key.error());
  state->bridge_key = std::move(key).value();
  state->builder = std::move(builder);
  state->web_context = make_web_context(state->builder.context);

  state->application = gtk_application_new(state->builder.context.identifier.c_str(),
                                           G_APPLICATION_DEFAULT_FLAGS);
  if (!state->application) return fail("the application identifier is not valid");
  return AppHandle{state};
}

void run(const AppHandle& app, RunEventCallback on_run_event) {
  KESTRIN_REQUIRE_MAIN_THREAD();
  AppState& state = *app.state;
  state.on_run_event = std::move(on_run_event);
  auto* holder = new AppHandle(app);  // lives for the process, like the application
  g_signal_connect(state.application, "activate", G_CALLBACK(on_activate), holder);

  gtk::ErrorSlot error;
  if (!g_application_register(G_APPLICATION(state.application), nullptr, error.out())) {
    fail_start(std::string("failed to register the application: ") + error.message());
  }
  if (g_application_get_is_remote(G_APPLICATION(state.application))) {
    // Another instance runs: hand the launch over to it (its reopen event) and leave.
    g_application_activate(G_APPLICATION(state.application));
    g_application_quit(G_APPLICATION(state.application));
    std::exit(0);
  }
  // Windows never keep the application alive or end it; Quit does.
  g_application_hold(G_APPLICATION(state.application));
  int status = g_application_run(G_APPLICATION(state.application), 0, nullptr);
  // The loop has ended: from here on posts fail, and nothing queued runs on any thread.
  close_tasks(state.tasks);
  if (state.on_run_event) state.on_run_event(app, RunEvent{RunEventKind::exit, false});
  std::exit(status);
}

Result<void> post(const AppHandle& app, std::function<void()> task) {
  if (!app.state) return fail("the event loop is gone");
  return gtk::post_task(app.state->tasks, std::move(task));
}

const Asset* find_asset(const Context& context, const std::string& path) {
  for (const Asset& asset : context.assets) {
    if (asset.path == path) return &asset;
  }
  return nullptr;
}

}  // namespace kestrin::framework
