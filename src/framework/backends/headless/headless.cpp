#include "framework/backends/headless/headless.hpp"

#include <memory>
#include <string_view>
#include <utility>

namespace kestrin::framework {
namespace headless {
namespace {

std::string number(double value) { return std::to_string(static_cast<long long>(value)); }

// "event <label> <event> <payload>" for a script that runs the page's callbacks; the script's
// arguments are JSON texts, so they read back as one JSON array.
std::optional<std::string> delivery_of(std::string_view label, std::string_view script) {
  static constexpr std::string_view head =
      "window.__KESTRIN_INTERNALS__&&window.__KESTRIN_INTERNALS__.runCallbacks(";
  if (!script.starts_with(head) || !script.ends_with(")")) return std::nullopt;
  std::string_view args = script.substr(head.size(), script.size() - head.size() - 1);
  nlohmann::json parsed = nlohmann::json::parse("[" + std::string(args) + "]", nullptr, false);
  if (!parsed.is_array() || parsed.size() != 3 || !parsed[0].is_string()) return std::nullopt;
  return "event " + std::string(label) + " " + parsed[0].get<std::string>() + " " + parsed[1].dump();
}

}  // namespace

void Headless::record(std::string step) {
  {
    std::lock_guard lock(mutex);
    log.push_back(std::move(step));
  }
  changed.notify_all();
}

std::vector<std::string> Headless::take_log() {
  std::lock_guard lock(mutex);
  return std::exchange(log, {});
}

std::size_t Headless::run_pending() {
  std::size_t ran = 0;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex);
      if (!tasks.empty()) {
        task = std::move(tasks.front());
        tasks.pop_front();
      } else if (!idle.empty()) {
        task = std::move(idle.front());
        idle.pop_front();
      } else {
        return ran;
      }
    }
    task();
    ++ran;
  }
}

void Headless::wait_for_posted() {
  std::unique_lock lock(mutex);
  changed.wait(lock, [&] { return !tasks.empty(); });
}

Result<std::unique_ptr<BackendWindow>> Headless::create_window(const WindowPlan& plan) {
  record("create " + plan.label);
  if (failing.count("create " + plan.label)) return fail("create failed");
  if (pages.count(plan.label)) return fail("a window labelled " + plan.label + " exists already");
  pages[plan.label].plan = plan;
  return std::unique_ptr<BackendWindow>(std::make_unique<HeadlessWindow>(*this, plan.label));
}

void HeadlessWindow::load(const url::Url& address) {
  backend.record("load " + label + " " + address.href());
  if (auto it = backend.pages.find(label); it != backend.pages.end()) it->second.address = address;
}

void HeadlessWindow::first_show(const WindowPlan& plan) {
  if (auto it = backend.pages.find(label); it != backend.pages.end()) it->second.visible = plan.visible;
}

namespace {

// The page of a window, or an error once the test has taken it away.
Result<Page*> page_of(HeadlessWindow& window) {
  auto it = window.backend.pages.find(window.label);
  if (it == window.backend.pages.end()) return fail(report::no_window_text(window.label));
  return &it->second;
}

}  // namespace

Result<void> HeadlessWindow::show() {
  backend.record("show " + label);
  if (backend.failing.count("show")) return fail("show failed");
  auto page = page_of(*this);
  if (!page) return fail(page.error());
  (*page)->visible = true;
  return success();
}

Result<void> HeadlessWindow::hide() {
  backend.record("hide " + label);
  if (backend.failing.count("hide")) return fail("hide failed");
  auto page = page_of(*this);
  if (!page) return fail(page.error());
  (*page)->visible = false;
  return success();
}

Result<void> HeadlessWindow::unminimize() {
  backend.record("unminimize " + label);
  if (backend.failing.count("unminimize")) return fail("unminimize failed");
  auto page = page_of(*this);
  if (!page) return fail(page.error());
  (*page)->minimized = false;
  return success();
}

Result<void> HeadlessWindow::set_focus() {
  backend.record("focus " + label);
  if (backend.failing.count("focus")) return fail("focus failed");
  return success();
}

Result<void> HeadlessWindow::set_position(double x, double y) {
  backend.record("move " + label + " " + number(x) + " " + number(y));
  if (backend.failing.count("move")) return fail("move failed");
  return success();
}

bool HeadlessWindow::is_visible() {
  auto it = backend.pages.find(label);
  return it != backend.pages.end() && it->second.visible;
}

bool HeadlessWindow::shows_recovery_page() {
  auto it = backend.pages.find(label);
  return it != backend.pages.end() && it->second.recovery_page;
}

void HeadlessWindow::run_script(const std::string& script) {
  auto it = backend.pages.find(label);
  if (it == backend.pages.end()) return;
  it->second.scripts.push_back(script);
  if (auto delivery = delivery_of(label, script)) backend.record(std::move(*delivery));
}

LoopEnd Headless::run_loop(std::function<void()> activate) {
  activate();
  while (!quit_asked && run_pending() > 0) {
  }
  return 0;
}

void Headless::quit() {
  record("quit");
  quit_asked = true;
}

Result<std::optional<Monitor>> Headless::primary_monitor() {
  if (failing.count("monitor")) return fail("no monitor information");
  return monitor;
}

bool Headless::on_main_thread() {
  std::lock_guard lock(mutex);
  return std::this_thread::get_id() == main_thread;
}

Result<void> Headless::post(std::function<void()> task) {
  record("post");
  {
    std::unique_lock lock(mutex);
    if (posts_run_at_once_on_main && std::this_thread::get_id() == main_thread) {
      lock.unlock();
      task();
      return success();
    }
    tasks.push_back(std::move(task));
  }
  changed.notify_all();
  return success();
}

void Headless::when_idle(std::function<void()> task) {
  std::lock_guard lock(mutex);
  idle.push_back(std::move(task));
}

Result<std::filesystem::path> Headless::downloads() {
  record("downloads lookup");
  if (failing.count("downloads")) return fail("unknown path");
  return downloads_path;
}

Result<void> Headless::open(const std::string& address) {
  record("open " + address);
  if (failing.count("open")) return fail("failed to open " + address);
  return success();
}

AppHandle make_app(Builder builder) {
  auto state = std::make_shared<core::AppCore>();
  (void)core::init_core(*state, std::move(builder), "key");
  state->backend = std::make_unique<Headless>();
  return AppHandle{state};
}

Headless& backend_of(const AppHandle& app) { return static_cast<Headless&>(*app.state->backend); }

void close(const AppHandle& app) {
  if (!app.state) return;
  core::AppCore& state = *app.state;
  Headless& backend = backend_of(app);
  std::deque<std::function<void()>> tasks, idle;
  {
    // Moved out under the lock, destroyed after it: a task's captures may log when they go.
    std::lock_guard lock(backend.mutex);
    tasks.swap(backend.tasks);
    idle.swap(backend.idle);
  }
  auto timers = std::exchange(backend.clock.timers, {});
  auto key_sink = std::exchange(backend.keys.sink, {});
  auto shortcut_sink = std::exchange(backend.shortcuts.sink, {});
  auto monitors = std::exchange(state.key_monitors, {});
  state.entries.clear();  // the windows first: they refer to the backend's pages
  backend.pages.clear();
  state.listeners.clear();
  {
    // Swapped with a fresh one, not assigned from a temporary: GCC 12 at -O3 takes the
    // temporary's strings for uninitialized (-Wmaybe-uninitialized).
    Builder dropped;
    std::swap(state.builder, dropped);
  }
  state.on_run_event = nullptr;
  {
    std::lock_guard lock(state.labels_mutex);
    state.labels.clear();
  }
}

void listen(const AppHandle& app, const std::string& label, const std::string& event,
            std::optional<std::string> target) {
  (void)core::add_listener(*app.state, event, label, std::move(target), 1);
}

std::optional<std::string> page_call(const AppHandle& app, const std::string& label, std::string_view posted) {
  Headless& backend = backend_of(app);
  auto page = backend.pages.find(label);
  const std::string address = page != backend.pages.end() && page->second.address ? page->second.address->href() : "";
  std::optional<CommandResult> answer = core::settle_page_call(app, label, address, posted);
  if (!answer) return std::nullopt;
  return core::answer_text(*answer);
}

}  // namespace headless

Result<std::unique_ptr<Backend>> make_backend(const BackendOptions&, std::weak_ptr<core::AppCore>) {
  return std::unique_ptr<Backend>(std::make_unique<headless::Headless>());
}

}  // namespace kestrin::framework
