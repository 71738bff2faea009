// What a platform gives the framework's portable core: windows and their web views, scripts run
// in a page, the main thread and its task queue, and a few facts of the machine. Everything is
// in the shell's terms (labels, addresses, JSON and script texts); no platform type appears.
// The core keeps the window records, listeners, held scripts and page-call protocol; a backend
// keeps only its own handles, found by label.
//
// Threads: on_main_thread and post from any thread; everything else on the main thread only.
// Besides this record, a backend defines framework::on_main_thread().
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "framework/api/app.hpp"

namespace kestrin::framework {

struct KeySource;     // framework/key_source.hpp
struct ShortcutGrabs;

// One window and its web view as the core asks a backend to build it. Both ways of creating a
// window (from a configured definition, by label and attributes) end in one of these.
struct WindowPlan {
  std::string label;
  std::string title;
  double width = 800, height = 600;  // the page's size; a menu bar comes on top
  std::optional<double> min_width, min_height, max_width, max_height;
  std::optional<double> x, y;
  bool center = false;
  bool visible = true;
  bool present = false;        // shown by presenting it (raised and focused), not only mapped
  bool focus_on_map = true;
  bool focusable = true;
  bool decorations = true;
  bool resizable = true;
  bool fixed_size = false;     // not resizable and held at exactly its size
  bool closable = true;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool skip_taskbar = false;
  bool skip_pager = false;
  enum class Kind { normal, dialog, utility } kind = Kind::normal;
  bool maximized = false;
  bool fullscreen = false;
  bool standard_menu = false;  // the application's standard menu bar above the page
};

struct Backend {
  virtual ~Backend() = default;

  // Windows and views.
  virtual Result<void> create_window(const WindowPlan& plan) = 0;  // built, not yet shown
  virtual void load(std::string_view label, const url::Url& address) = 0;
  // After the first load: shown as the plan says, or, hidden, made ready on the display so that
  // its first show only maps it.
  virtual void first_show(const WindowPlan& plan) = 0;
  virtual Result<void> show(std::string_view label) = 0;        // visible, raised; never activates
  virtual Result<void> hide(std::string_view label) = 0;
  virtual Result<void> unminimize(std::string_view label) = 0;
  virtual Result<void> set_focus(std::string_view label) = 0;   // visible, not minimised, focusable
  virtual Result<void> set_position(std::string_view label, double x, double y) = 0;
  virtual bool is_visible(std::string_view label) = 0;
  virtual bool shows_own_page(std::string_view label) = 0;      // the shell's page, not the site's
  virtual Result<std::optional<Monitor>> primary_monitor() = 0;

  // Pages.
  virtual void run_script(std::string_view label, const std::string& script) = 0;

  // The main thread and its queue. post keeps the order of posting and never runs the task on
  // the posting thread; when_idle runs a task once the loop has nothing more urgent to do.
  virtual bool on_main_thread() = 0;
  virtual Result<void> post(std::function<void()> task) = 0;
  virtual void when_idle(std::function<void()> task) = 0;

  // The platform's own command groups ("plugin:<name>|..."), or null.
  virtual const Service* find_group(std::string_view name) = 0;

  // Facts of the machine.
  virtual Result<std::filesystem::path> downloads_folder() = 0;

  // Keys and timers. The key source and the shortcut grabs live as long as the backend.
  // post_after runs `task` on the main thread once `delay` has passed, unless cancelled first;
  // timers due together run in the order they were set.
  virtual KeySource& key_source() = 0;
  virtual ShortcutGrabs& shortcut_grabs() = 0;
  using TimerId = std::uint64_t;
  virtual TimerId post_after(std::chrono::milliseconds delay, std::function<void()> task) = 0;
  virtual void cancel_timer(TimerId timer) = 0;  // nothing once it ran or was cancelled
};

}  // namespace kestrin::framework
