// Windows by label: creating one (one path for definitions and attributes), the operations of
// framework/api/app.hpp, and the records' end. Called off the main thread, an operation is queued to
// the event loop in the order issued and finds its window again when it runs.
#include <utility>

#include "framework/core/app_core.hpp"
#include "framework/core/main_thread_check.hpp"

namespace kestrin::framework::core {
namespace {

// The page address of a definition: "index.html" is the base itself, other names resolve
// against it, absolute addresses load unchanged.
Result<url::Url> definition_address(const AppCore& core, const std::string& name) {
  if (!core.site) return fail("the front-end location is not a URL");
  if (name == "index.html") return *core.site;
  auto absolute = url::parse(name);
  if (absolute) return std::move(absolute).value();
  auto resolved = url::parse(name, &*core.site);
  if (!resolved) return fail(std::string(resolved.error().text()));
  return std::move(resolved).value();
}

WindowPlan plan_of(const WindowDefinition& definition) {
  WindowPlan plan;
  plan.label = definition.label;
  plan.title = definition.title;
  plan.width = definition.width;
  plan.height = definition.height;
  plan.min_width = definition.min_width;
  plan.min_height = definition.min_height;
  plan.max_width = definition.max_width;
  plan.max_height = definition.max_height;
  plan.x = definition.x;
  plan.y = definition.y;
  plan.center = definition.center;
  plan.visible = definition.visible;
  plan.present = definition.focus;
  plan.focus_on_map = definition.focus && definition.focusable;
  plan.focusable = definition.focusable;
  plan.decorations = definition.decorations;
  plan.resizable = definition.resizable;
  plan.closable = definition.closable;
  plan.always_on_top = definition.always_on_top;
  plan.always_on_bottom = definition.always_on_bottom;
  plan.visible_on_all_workspaces = definition.visible_on_all_workspaces;
  if (!definition.minimizable && !definition.maximizable) plan.kind = WindowPlan::Kind::dialog;
  plan.maximized = definition.maximized;
  plan.fullscreen = definition.fullscreen;
  plan.standard_menu = true;
  return plan;
}

WindowPlan plan_of(const std::string& label, const WindowAttributes& attributes) {
  WindowPlan plan;
  plan.label = label;
  plan.title = attributes.title;
  plan.width = attributes.width;
  plan.height = attributes.height;
  plan.visible = attributes.visible;
  plan.focusable = attributes.focusable;
  plan.focus_on_map = attributes.focusable;
  plan.decorations = attributes.decorations;
  plan.resizable = attributes.resizable;
  plan.fixed_size = !attributes.resizable;
  plan.always_on_top = attributes.always_on_top;
  plan.visible_on_all_workspaces = attributes.visible_on_all_workspaces;
  // A window that never takes the focus is a panel: kept out of task lists and pagers.
  plan.skip_taskbar = attributes.skip_taskbar || !attributes.focusable;
  plan.skip_pager = !attributes.focusable;
  if (!attributes.focusable) plan.kind = WindowPlan::Kind::utility;
  return plan;
}

Result<Window> create(const AppHandle& app, const WindowPlan& plan, const url::Url& address,
                      DownloadHook download_hook, bool hide_on_close) {
  AppCore& core = *app.state;
  KESTRIN_CORE_REQUIRE_MAIN_THREAD(core);
  if (core.entries.count(plan.label)) return fail("a window labelled " + plan.label + " exists already");
  WindowEntry entry;
  entry.label = plan.label;
  entry.download_hook = std::move(download_hook);
  entry.hide_on_close = hide_on_close;
  core.entries.emplace(plan.label, std::move(entry));
  {
    std::lock_guard lock(core.labels_mutex);
    core.labels.insert(plan.label);
  }
  auto built = core.backend->create_window(plan);
  if (!built) {
    forget_window(core, plan.label);
    return fail(built.error());
  }
  // Found again: nothing the backend ran while building may have kept the entry.
  WindowEntry* made = find_entry(core, plan.label);
  if (!made) return fail(no_window_text(plan.label));
  made->window = std::move(built).value();
  BackendWindow& window = *made->window;
  window.load(address);
  window.first_show(plan);
  return Window{app, plan.label};
}

Result<void> run_on_main(const AppHandle& app, std::function<Result<void>()> op) {
  if (app.state->backend->on_main_thread()) return op();
  return post(app, [op = std::move(op)] { (void)op(); });
}

// Re-found on the main thread when the operation runs, so a queued operation never acts on a
// window that the label no longer names.
template <class Op>
Result<void> window_op(const Window& window, Op op) {
  AppHandle app = window.app;
  std::string label = window.label;
  return run_on_main(app, [app, label, op]() -> Result<void> {
    AppCore& core = *app.state;
    WindowEntry* entry = find_entry(core, label);
    if (!entry || !entry->window) return fail(no_window_text(label));
    return op(core, *entry);
  });
}

}  // namespace

std::string no_window_text(std::string_view label) { return "no window labelled " + std::string(label); }

WindowEntry* find_entry(AppCore& core, std::string_view label) {
  KESTRIN_CORE_REQUIRE_MAIN_THREAD(core);
  auto it = core.entries.find(label);
  return it == core.entries.end() ? nullptr : &it->second;
}

std::unique_ptr<BackendWindow> forget_window(AppCore& core, std::string_view label) {
  {
    std::lock_guard lock(core.labels_mutex);
    if (auto it = core.labels.find(label); it != core.labels.end()) core.labels.erase(it);
  }
  forget_listeners(core, label);
  auto it = core.entries.find(label);
  if (it == core.entries.end()) return nullptr;
  std::unique_ptr<BackendWindow> gone = std::move(it->second.window);
  core.entries.erase(it);
  return gone;
}

CloseOutcome close_requested(const AppHandle& app, std::string_view label) {
  AppCore& core = *app.state;
  WindowEvent event{WindowEventKind::close_requested};
  if (core.builder.window_event_hook) core.builder.window_event_hook(Window{app, std::string(label)}, event);
  if (event.close_prevented) return CloseOutcome::prevented;
  // Windows kept for the run answer a close request (Alt+F4, a taskbar, a script) by hiding.
  WindowEntry* entry = find_entry(core, label);
  return entry && entry->hide_on_close ? CloseOutcome::hide : CloseOutcome::close;
}

void window_event(const AppHandle& app, std::string_view label, WindowEventKind kind) {
  AppCore& core = *app.state;
  if (!core.builder.window_event_hook) return;
  WindowEvent event{kind};
  core.builder.window_event_hook(Window{app, std::string(label)}, event);
}

}  // namespace kestrin::framework::core

namespace kestrin::framework {

using core::AppCore;

Result<Window> create_window(const AppHandle& app, const WindowDefinition& definition,
                             DownloadHook download_hook) {
  auto address = core::definition_address(*app.state, definition.url);
  if (!address) return fail(address.error());
  return core::create(app, core::plan_of(definition), *address, std::move(download_hook), false);
}

Result<Window> create_window(const AppHandle& app, const std::string& label,
                             const url::Url& address, const WindowAttributes& attributes) {
  return core::create(app, core::plan_of(label, attributes), address, DownloadHook(),
                      attributes.hide_on_close);
}

std::optional<Window> get_window(const AppHandle& app, std::string_view label) {
  if (!app.state) return std::nullopt;
  AppCore& core = *app.state;
  std::lock_guard lock(core.labels_mutex);
  if (!core.labels.count(label)) return std::nullopt;
  return Window{app, std::string(label)};
}

Result<void> show(const Window& window) {
  return core::window_op(window, [app = window.app](AppCore&, WindowEntry& entry) -> Result<void> {
    if (!entry.window->is_visible() && !entry.showing) core::hold_scripts_until_shown(app, entry);
    return entry.window->show();
  });
}

Result<void> hide(const Window& window) {
  return core::window_op(window, [](AppCore&, WindowEntry& entry) { return entry.window->hide(); });
}

Result<void> unminimize(const Window& window) {
  return core::window_op(window, [](AppCore&, WindowEntry& entry) {
    return entry.window->unminimize();
  });
}

Result<void> set_focus(const Window& window) {
  return core::window_op(window, [](AppCore&, WindowEntry& entry) {
    return entry.window->set_focus();
  });
}

Result<void> set_position(const Window& window, double x, double y) {
  return core::window_op(window, [x, y](AppCore&, WindowEntry& entry) {
    return entry.window->set_position(x, y);
  });
}

Result<std::optional<Monitor>> primary_monitor(const AppHandle& app) {
  return app.state->backend->primary_monitor();
}

}  // namespace kestrin::framework
