// Windows by label: creating one (one path for definitions and attributes), the operations of
// framework/app.hpp, and the records' end. Called off the main thread, an operation is queued to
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

WindowSpec spec_of(const WindowDefinition& definition) {
  WindowSpec spec;
  spec.label = definition.label;
  spec.title = definition.title;
  spec.width = definition.width;
  spec.height = definition.height;
  spec.min_width = definition.min_width;
  spec.min_height = definition.min_height;
  spec.max_width = definition.max_width;
  spec.max_height = definition.max_height;
  spec.x = definition.x;
  spec.y = definition.y;
  spec.center = definition.center;
  spec.visible = definition.visible;
  spec.present = definition.focus;
  spec.focus_on_map = definition.focus && definition.focusable;
  spec.focusable = definition.focusable;
  spec.decorations = definition.decorations;
  spec.resizable = definition.resizable;
  spec.closable = definition.closable;
  spec.always_on_top = definition.always_on_top;
  spec.always_on_bottom = definition.always_on_bottom;
  spec.visible_on_all_workspaces = definition.visible_on_all_workspaces;
  if (!definition.minimizable && !definition.maximizable) spec.kind = WindowSpec::Kind::dialog;
  spec.maximized = definition.maximized;
  spec.fullscreen = definition.fullscreen;
  spec.standard_menu = true;
  return spec;
}

WindowSpec spec_of(const std::string& label, const WindowAttributes& attributes) {
  WindowSpec spec;
  spec.label = label;
  spec.title = attributes.title;
  spec.width = attributes.width;
  spec.height = attributes.height;
  spec.visible = attributes.visible;
  spec.focusable = attributes.focusable;
  spec.focus_on_map = attributes.focusable;
  spec.decorations = attributes.decorations;
  spec.resizable = attributes.resizable;
  spec.fixed_size = !attributes.resizable;
  spec.always_on_top = attributes.always_on_top;
  spec.visible_on_all_workspaces = attributes.visible_on_all_workspaces;
  // A window that never takes the focus is a panel: kept out of task lists and pagers.
  spec.skip_taskbar = attributes.skip_taskbar || !attributes.focusable;
  spec.skip_pager = !attributes.focusable;
  if (!attributes.focusable) spec.kind = WindowSpec::Kind::utility;
  return spec;
}

Result<Window> create(const AppHandle& app, const WindowSpec& spec, const url::Url& address,
                      DownloadHook download_hook, bool hide_on_close) {
  AppCore& core = core_of(app);
  KESTRIN_CORE_REQUIRE_MAIN_THREAD(core);
  if (core.entries.count(spec.label)) return fail("a window labelled " + spec.label + " exists already");
  WindowEntry entry;
  entry.label = spec.label;
  entry.download_hook = std::move(download_hook);
  entry.hide_on_close = hide_on_close;
  core.entries.emplace(spec.label, std::move(entry));
  {
    std::lock_guard lock(core.labels_mutex);
    core.labels.insert(spec.label);
  }
  Result<void> built = core.backend->create_window(spec);
  if (!built) {
    forget_window(core, spec.label);
    return fail(built.error());
  }
  core.backend->load(spec.label, address);
  core.backend->first_show(spec);
  return Window{app, spec.label};
}

Result<void> run_on_main(const AppHandle& app, std::function<Result<void>()> op) {
  if (core_of(app).backend->on_main_thread()) return op();
  return post(app, [op = std::move(op)] { (void)op(); });
}

// Re-found on the main thread when the operation runs, so a queued operation never acts on a
// window that the label no longer names.
template <class Op>
Result<void> window_op(const Window& window, Op op) {
  AppHandle app = window.app;
  std::string label = window.label;
  return run_on_main(app, [app, label, op]() -> Result<void> {
    AppCore& core = core_of(app);
    WindowEntry* entry = find_entry(core, label);
    if (!entry) return fail("no window labelled " + label);
    return op(core, *entry);
  });
}

}  // namespace

WindowEntry* find_entry(AppCore& core, std::string_view label) {
  KESTRIN_CORE_REQUIRE_MAIN_THREAD(core);
  auto it = core.entries.find(label);
  return it == core.entries.end() ? nullptr : &it->second;
}

void forget_window(AppCore& core, std::string_view label) {
  {
    std::lock_guard lock(core.labels_mutex);
    if (auto it = core.labels.find(label); it != core.labels.end()) core.labels.erase(it);
  }
  forget_listeners(core, label);
  if (auto it = core.entries.find(label); it != core.entries.end()) core.entries.erase(it);
}

CloseOutcome close_requested(const AppHandle& app, std::string_view label) {
  AppCore& core = core_of(app);
  WindowEvent event{WindowEventKind::close_requested};
  if (core.builder.window_event_hook) core.builder.window_event_hook(Window{app, std::string(label)}, event);
  if (event.close_prevented) return CloseOutcome::prevented;
  // Windows kept for the run answer a close request (Alt+F4, a taskbar, a script) by hiding.
  WindowEntry* entry = find_entry(core, label);
  return entry && entry->hide_on_close ? CloseOutcome::hide : CloseOutcome::close;
}

void window_event(const AppHandle& app, std::string_view label, WindowEventKind kind) {
  AppCore& core = core_of(app);
  if (!core.builder.window_event_hook) return;
  WindowEvent event{kind};
  core.builder.window_event_hook(Window{app, std::string(label)}, event);
}

}  // namespace kestrin::framework::core

namespace kestrin::framework {

using core::AppCore;
using core::core_of;

Result<Window> create_window(const AppHandle& app, const WindowDefinition& definition,
                             DownloadHook download_hook) {
  auto address = core::definition_address(core_of(app), definition.url);
  if (!address) return fail(address.error());
  return core::create(app, core::spec_of(definition), *address, std::move(download_hook), false);
}

Result<Window> create_window(const AppHandle& app, const std::string& label,
                             const url::Url& address, const WindowAttributes& attributes) {
  return core::create(app, core::spec_of(label, attributes), address, DownloadHook(),
                      attributes.hide_on_close);
}

std::optional<Window> get_window(const AppHandle& app, std::string_view label) {
  if (!app.state) return std::nullopt;
  AppCore& core = core_of(app);
  std::lock_guard lock(core.labels_mutex);
  if (!core.labels.count(label)) return std::nullopt;
  return Window{app, std::string(label)};
}

Result<void> show(const Window& window) {
  return core::window_op(window, [app = window.app](AppCore& core, WindowEntry& entry) -> Result<void> {
    if (!core.backend->is_visible(entry.label) && !entry.showing) core::hold_scripts_until_shown(app, entry);
    return core.backend->show(entry.label);
  });
}

Result<void> hide(const Window& window) {
  return core::window_op(window, [](AppCore& core, WindowEntry& entry) { return core.backend->hide(entry.label); });
}

Result<void> unminimize(const Window& window) {
  return core::window_op(window, [](AppCore& core, WindowEntry& entry) {
    return core.backend->unminimize(entry.label);
  });
}

Result<void> set_focus(const Window& window) {
  return core::window_op(window, [](AppCore& core, WindowEntry& entry) {
    return core.backend->set_focus(entry.label);
  });
}

Result<void> set_position(const Window& window, double x, double y) {
  return core::window_op(window, [x, y](AppCore& core, WindowEntry& entry) {
    return core.backend->set_position(entry.label, x, y);
  });
}

Result<std::optional<Monitor>> primary_monitor(const AppHandle& app) {
  return core_of(app).backend->primary_monitor();
}

Result<std::filesystem::path> downloads_folder(const AppHandle& app) {
  return core_of(app).backend->downloads_folder();
}

}  // namespace kestrin::framework
