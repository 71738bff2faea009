// What a platform gives the framework's portable core: the event loop, windows and their web
// views as objects the core owns, the main thread and its task queue, and a few platform
// conventions (the default handler for addresses, the standard folders). Everything is in the
// shell's terms (addresses, JSON and script texts); no platform type appears. The core keeps
// the window records, listeners, held scripts and page-call protocol; a backend keeps only its
// own handles, inside the objects it hands the core.
//
// Threads: on_main_thread and post from any thread; everything else on the main thread only.
// Besides this record, a backend defines make_backend (below).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "framework/api/app.hpp"
#include "framework/core/commands/image_resources.hpp"
#include "framework/core/commands/path_text.hpp"
#include "framework/core/commands/webview_commands.hpp"
#include "framework/core/commands/window_commands.hpp"

namespace kestrin::framework {

struct KeySource;     // framework/core/backend/key_source.hpp
struct ShortcutGrabs;
struct MenuHost;      // framework/core/backend/menu_host.hpp
struct KeyConventions;  // framework/core/menus/accelerator.hpp
struct TrayHost;

// The application's main window, as the configuration labels it: on Linux it carries the
// standard menu bar (and the site's application menu), and the sign-in prompts are its dialogs.
inline constexpr std::string_view main_window_label = "main";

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

// A window and its web view as the backend drew them, owned by the core's window entry. The
// platform may destroy the window first (a window manager, a close nobody prevented): the
// backend then reports it gone (core::forget_window), and any call the object still gets fails
// cleanly or does nothing.
struct BackendWindow {
  virtual ~BackendWindow() = default;
  virtual void load(const url::Url& address) = 0;
  // After the first load: shown as the plan says, or, hidden, made ready on the display so that
  // its first show only maps it.
  virtual void first_show(const WindowPlan& plan) = 0;
  virtual Result<void> show() = 0;        // visible, raised; never activates
  virtual Result<void> hide() = 0;
  virtual Result<void> unminimize() = 0;
  virtual Result<void> set_focus() = 0;   // visible, not minimised, focusable
  virtual Result<void> set_position(double x, double y) = 0;
  virtual bool is_visible() = 0;
  // The shell's recovery page is showing in place of the site's.
  virtual bool shows_recovery_page() = 0;
  virtual void run_script(const std::string& script) = 0;
};

// Opens an address in the application the desktop names for it.
struct DefaultHandlerOpener {
  virtual ~DefaultHandlerOpener() = default;
  virtual Result<void> open(const std::string& address) = 0;
};

// The platform's conventions for where the user's files go (plugin:path's directories).
struct StandardFolders {
  virtual ~StandardFolders() = default;
  // The folder downloads are written to.
  virtual Result<std::filesystem::path> downloads() = 0;
  virtual paths::DirectoryBases bases() = 0;
  virtual std::string current_directory() = 0;
};

// What the app, image, webview and window groups ask of the platform; their tables, checks and
// every other answer are the core's (core/commands/group_registry.hpp).
struct GroupQueries {
  virtual ~GroupQueries() = default;
  virtual std::string web_engine_version() = 0;  // "major.minor.micro"
  virtual Result<Image> decode_image(std::span<const std::uint8_t> bytes) = 0;  // PNG or JPEG data
  virtual Result<std::vector<std::uint8_t>> read_file(const std::string& path) = 0;  // all of a regular file
  // The window or web view with this label, or null; made for one command.
  virtual std::unique_ptr<commands::WindowQueries> window(const AppHandle& app, const std::string& label) = 0;
  virtual std::unique_ptr<commands::WebViewQueries> webview(const AppHandle& app, const std::string& label) = 0;
};

// How the loop ended: its status, or none when another instance of the application runs and the
// launch was handed over to it.
using LoopEnd = std::optional<int>;

struct Backend {
  virtual ~Backend() = default;

  // The event loop. `activate` runs on the main thread each time the application is launched;
  // quit ends the loop, and run_loop then answers, once every post has been refused since.
  virtual LoopEnd run_loop(std::function<void()> activate) = 0;
  virtual void quit() = 0;

  // Windows and views: built, not yet loaded or shown.
  virtual Result<std::unique_ptr<BackendWindow>> create_window(const WindowPlan& plan) = 0;
  virtual Result<std::optional<Monitor>> primary_monitor() = 0;

  // The main thread and its queue. post keeps the order of posting and never runs the task on
  // the posting thread; when_idle runs a task once the loop has nothing more urgent to do (a
  // task still waiting when the loop ends is dropped, never run).
  virtual bool on_main_thread() = 0;
  virtual Result<void> post(std::function<void()> task) = 0;
  virtual void when_idle(std::function<void()> task) = 0;

  // What the command groups ask of the platform; as long as the backend lives.
  virtual GroupQueries& group_queries() = 0;

  // What draws the menu and tray groups' menus, menu bars and tray icons; as long as the
  // backend lives.
  virtual MenuHost& menus() = 0;
  virtual TrayHost& tray() = 0;

  // Platform conventions.
  virtual DefaultHandlerOpener& opener() = 0;
  virtual StandardFolders& folders() = 0;
  virtual const KeyConventions& conventions() = 0;  // accelerators' primary modifier and names

  // Keys and timers. The key source and the shortcut grabs live as long as the backend.
  // post_after runs `task` on the main thread once `delay` has passed, unless cancelled first;
  // timers due together run in the order they were set.
  virtual KeySource& key_source() = 0;
  virtual ShortcutGrabs& shortcut_grabs() = 0;
  using TimerId = std::uint64_t;
  virtual TimerId post_after(std::chrono::milliseconds delay, std::function<void()> task) = 0;
  virtual void cancel_timer(TimerId timer) = 0;  // nothing once it ran or was cancelled
};

// What the core hands the backend it starts: the application's names and the test build's
// stand-ins (the product's are all empty).
struct BackendOptions {
  std::string product_name;
  std::string identifier;
  Icon window_icon;
  BuilderOptions stand_ins;
};

// The backend linked into this program, started for one application: `app` is the core's
// record, which owns the backend (the backend holds it weakly, for its signal handlers). An
// error when the platform cannot start (no display). Defined once per backend library.
Result<std::unique_ptr<Backend>> make_backend(const BackendOptions& options, std::weak_ptr<core::AppCore> app);

}  // namespace kestrin::framework
