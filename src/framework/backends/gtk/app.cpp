// The application on GTK: building it, the event loop, the ready/reopen run events, task posting.
#include <gdk/gdkx.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <iostream>

#include "base/fatal_exit.hpp"
#include "framework/core/downloads/downloads_folder.hpp"
#include "framework/backends/gtk/app_state.hpp"
#include "framework/backends/gtk/builtin_groups.hpp"
#include "framework/backends/gtk/c_entry.hpp"
#include "framework/backends/gtk/end_signals.hpp"
#include "framework/backends/gtk/gtk_backend.hpp"
#include "framework/backends/gtk/main_thread.hpp"
#include "framework/backends/gtk/web_data.hpp"
#include "framework/backends/gtk/web_memory.hpp"
#include "framework/backends/gtk/web_sandbox.hpp"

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
  make_web_data_private(data_dir.get(), cache_dir.get());
  auto manager = gtk::adopt(webkit_website_data_manager_new(
      "base-data-directory", data_dir.get(), "base-cache-directory", cache_dir.get(), nullptr));
  keep_cookies(manager.get(), data_dir.get());
  auto web_context = new_site_web_context(manager.get());
  start_sandbox_check(web_context.get());
  return web_context;
}

void on_activate(GApplication*, gpointer data) {
  gtk::guarded("the activate handler", [&] { core::activate(*static_cast<AppHandle*>(data)); });
}

}  // namespace

void fail_start(const std::string& message) { fatal_exit(message); }

bool on_main_thread() { return is_main_thread(); }

core::AppCore& core::core_of(const AppHandle& app) { return *app.state; }

namespace gtk {

bool GtkBackend::on_main_thread() { return is_main_thread(); }

Result<void> GtkBackend::post(std::function<void()> task) { return post_task(state.tasks, std::move(task)); }

void GtkBackend::when_idle(std::function<void()> task) {
  auto* held = new std::function<void()>(std::move(task));
  g_idle_add_full(G_PRIORITY_LOW, +[](gpointer data) -> gboolean {
    guarded("an idle task", [&] { (*static_cast<std::function<void()>*>(data))(); });
    return G_SOURCE_REMOVE;
  }, held, +[](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

const Service* GtkBackend::find_group(std::string_view name) { return find_builtin_group(name); }

Result<std::filesystem::path> GtkBackend::downloads_folder() { return framework::downloads_folder(); }

}  // namespace gtk

Result<AppHandle> build(Builder builder) {
  KESTRIN_REQUIRE_MAIN_THREAD();
  size_web_collectors();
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
  auto key = random_key();
  if (!key) return fail(key.error());
  if (auto started = core::init_core(*state, std::move(builder), std::move(key).value()); !started) {
    return fail(started.error());
  }
  auto backend = std::make_unique<gtk::GtkBackend>(*state);
  backend->self = state;
  state->backend = std::move(backend);
  state->web_context = make_web_context(state->builder.context);

  state->application = gtk::adopt(gtk_application_new(state->builder.context.identifier.c_str(),
                                                      G_APPLICATION_DEFAULT_FLAGS));
  if (!state->application) return fail("the application identifier is not valid");
  return AppHandle{state};
}

void run(const AppHandle& app, RunEventCallback on_run_event) {
  KESTRIN_REQUIRE_MAIN_THREAD();
  AppState& state = *app.state;
  state.on_run_event = std::move(on_run_event);
  gtk::connect_owned(state.application.get(), "activate", G_CALLBACK(on_activate), std::make_unique<AppHandle>(app));

  // From here on the session's ending signals quit as Quit does (a loop that runs later takes them).
  quit_on_end_signals(G_APPLICATION(state.application.get()));

  gtk::ErrorSlot error;
  if (!g_application_register(G_APPLICATION(state.application.get()), nullptr, error.out())) {
    fail_start(std::string("failed to register the application: ") + error.message());
  }
  if (g_application_get_is_remote(G_APPLICATION(state.application.get()))) {
    // Another instance runs: hand the launch over to it (its reopen event) and leave.
    g_application_activate(G_APPLICATION(state.application.get()));
    g_application_quit(G_APPLICATION(state.application.get()));
    std::exit(0);
  }
  // Windows never keep the application alive or end it; Quit does.
  g_application_hold(G_APPLICATION(state.application.get()));
  int status = g_application_run(G_APPLICATION(state.application.get()), 0, nullptr);
  // The loop has ended: from here on posts fail, and nothing queued runs on any thread.
  close_tasks(state.tasks);
  if (state.on_run_event) state.on_run_event(app, RunEvent{RunEventKind::exit, false});
  std::exit(status);
}

}  // namespace kestrin::framework
