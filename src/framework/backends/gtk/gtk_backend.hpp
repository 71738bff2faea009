// The framework's backend on Linux: GTK 3 windows, WebKitGTK views, the GLib main loop.
// Threads: as framework/backend.hpp says.
#pragma once

#include <memory>

#include "framework/core/backend.hpp"
#include "framework/backends/gtk/app_state.hpp"
#include "framework/backends/gtk/timers.hpp"
#include "framework/core/keys/key_source.hpp"

namespace kestrin::framework::gtk {

struct GtkBackend final : Backend {
  explicit GtkBackend(AppState& owner) : state(owner) {}

  AppState& state;              // owns this backend
  std::weak_ptr<AppState> self;  // the handle that signal handlers keep

  AppHandle handle() const { return AppHandle{self.lock()}; }

  // windows.cpp
  Result<void> create_window(const WindowPlan& plan) override;
  void load(std::string_view label, const url::Url& address) override;
  void first_show(const WindowPlan& plan) override;
  Result<void> show(std::string_view label) override;
  Result<void> hide(std::string_view label) override;
  Result<void> unminimize(std::string_view label) override;
  Result<void> set_focus(std::string_view label) override;
  Result<void> set_position(std::string_view label, double x, double y) override;
  bool is_visible(std::string_view label) override;
  bool shows_own_page(std::string_view label) override;
  Result<std::optional<Monitor>> primary_monitor() override;
  void run_script(std::string_view label, const std::string& script) override;

  // app.cpp
  bool on_main_thread() override;
  Result<void> post(std::function<void()> task) override;
  void when_idle(std::function<void()> task) override;
  const Service* find_group(std::string_view name) override;
  Result<std::filesystem::path> downloads_folder() override;

  // backend_keys.cpp: the X11 key source and shortcut grabs, made at their first use, and timers
  // on the main loop, removed with the backend.
  KeySource& key_source() override;
  ShortcutGrabs& shortcut_grabs() override;
  TimerId post_after(std::chrono::milliseconds delay, std::function<void()> task) override;
  void cancel_timer(TimerId timer) override;
  std::unique_ptr<KeySource> keys;
  std::unique_ptr<ShortcutGrabs> grabs;
  Timers timers;
};

}  // namespace kestrin::framework::gtk
