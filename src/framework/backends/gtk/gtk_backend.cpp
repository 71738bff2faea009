// The GTK backend object's event loop: launches passed to the core, another instance's launch
// handed over, task posting, idle tasks and what the command groups ask of GTK. The toolkit's start
// (make_backend) is gtk3/gtk3_app.cpp or gtk4/gtk4_app.cpp.
#include <list>
#include <string>

#include "base/fatal_exit.hpp"
#include "framework/backends/gtk/gtk_backend.hpp"
#include "framework/backends/linux/c_entry.hpp"
#include "framework/backends/linux/end_signals.hpp"
#include "framework/backends/linux/main_thread.hpp"
#include "framework/backends/linux/quit_application.hpp"

namespace kestrin::framework {
namespace {

void on_activate(GApplication*, gpointer data) {
  gtk::guarded("the activate handler", [&] { (*static_cast<std::function<void()>*>(data))(); });
}

gboolean run_idle_task(gpointer data) {
  auto* held = static_cast<gtk::GtkBackend::IdleTask*>(data);
  gtk::GtkBackend* owner = held->owner;
  std::function<void()> task = std::move(held->task);
  // Its source ends with this call: out of the list first, so nothing removes it again.
  owner->idle_tasks.remove_if([held](const gtk::GtkBackend::IdleTask& t) { return &t == held; });
  gtk::guarded("an idle task", [&] { task(); });
  return G_SOURCE_REMOVE;
}

}  // namespace

namespace gtk {

GtkBackend& backend_of(const AppHandle& app) { return static_cast<GtkBackend&>(report::backend_of(app)); }

GtkBackend::~GtkBackend() {
  remove_idle_tasks();
  close_tasks(tasks);
}

LoopEnd GtkBackend::run_loop(std::function<void()> activate) {
  KESTRIN_REQUIRE_MAIN_THREAD();
  GApplication* app = G_APPLICATION(application.get());
  connect_owned(app, "activate", G_CALLBACK(on_activate), std::make_unique<std::function<void()>>(std::move(activate)));

  // From here on the session's ending signals quit as Quit does (a loop that runs later takes them).
  end_signals = quit_on_end_signals(app);

  ErrorSlot error;
  if (!g_application_register(app, nullptr, error.out())) {
    fatal_exit(std::string("failed to register the application: ") + error.message());
  }
  if (g_application_get_is_remote(app)) {
    // Another instance runs: hand the launch over to it (its reopen event) and leave.
    g_application_activate(app);
    g_application_quit(app);
    return std::nullopt;
  }
  // Windows never keep the application alive or end it; Quit does.
  g_application_hold(app);
  int status = g_application_run(app, 0, nullptr);
  // The loop has ended: from here on posts fail, and nothing queued runs on any thread.
  close_tasks(tasks);
  remove_idle_tasks();
  return status;
}

void GtkBackend::quit() { quit_application(G_APPLICATION(application.get())); }

bool GtkBackend::on_main_thread() { return is_main_thread(); }

Result<void> GtkBackend::post(std::function<void()> task) { return post_task(tasks, std::move(task)); }

void GtkBackend::when_idle(std::function<void()> task) {
  IdleTask& held = idle_tasks.emplace_back(IdleTask{this, 0, std::move(task)});
  held.source = g_idle_add_full(G_PRIORITY_LOW, run_idle_task, &held, nullptr);
}

void GtkBackend::remove_idle_tasks() {
  // Moved out first: a task's captures may ask for another idle task as they go.
  std::list<IdleTask> waiting = std::move(idle_tasks);
  idle_tasks.clear();
  for (const IdleTask& held : waiting) g_source_remove(held.source);
}

GroupQueries& GtkBackend::group_queries() { return queries; }

}  // namespace gtk
}  // namespace kestrin::framework
