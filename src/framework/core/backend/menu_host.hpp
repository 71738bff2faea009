// What a platform draws for the menu and tray groups: popups, menu bars and tray icons, from
// the tables the core keeps (core/menus/menu_state.hpp), and the window operations the
// predefined items stand for. The groups' commands check their arguments and change the tables
// in the core; the core activates a chosen item and coalesces redraws
// (core/menus/menu_actions.hpp); a host only shows the result and reports an item chosen
// (backend_events.hpp). Reached through the Backend. Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/result.hpp"
#include "framework/api/app.hpp"
#include "framework/core/desktop/zoom_steps.hpp"

namespace kestrin::framework {

// The editing commands of the Edit menu's predefined items, done in the window's page.
enum class EditCommand { undo, redo, cut, copy, paste, select_all };

struct MenuHost {
  virtual ~MenuHost() = default;
  // The core follows the pages' menu table from now on (once per run, at the menu group's
  // first command or the tray's): `redraw` calls follow.
  virtual void follow(const AppHandle& app) = 0;
  // The tree under `root` changed, or was closed when the table no longer holds it: what shows
  // it is drawn again. Coalesced by the core: once per tree per turn of the loop.
  virtual void redraw(const AppHandle& app, std::uint64_t root) = 0;
  // Pops the menu up in the window's page, at `at` (logical pixels from the page's top-left
  // corner) or at the pointer.
  virtual Result<void> popup(const AppHandle& app, std::uint64_t rid, const std::string& window,
                             std::optional<std::pair<double, double>> at) = 0;
  // The site's menu for the application (set_as_app_menu) or for one window
  // (set_as_window_menu); none takes it away.
  virtual Result<void> set_app_menu(const AppHandle& app, std::optional<std::uint64_t> rid) = 0;
  virtual Result<void> set_window_menu(const AppHandle& app, const std::string& window,
                                       std::optional<std::uint64_t> rid) = 0;
  // macOS's Help and Window menus (set_as_help_menu_for_nsapp, set_as_windows_menu_for_nsapp).
  virtual void set_help_menu(const AppHandle& app, std::uint64_t rid) = 0;
  virtual void set_windows_menu(const AppHandle& app, std::uint64_t rid) = 0;

  // What the predefined items do to the window `window` (which one does what is the core's,
  // core/menus/menu_actions.cpp); a window that is gone is left alone.
  virtual void edit(const AppHandle& app, const std::string& window, EditCommand command) = 0;
  // As the title bar's close button: a close request, which the shell's hook may answer.
  virtual void close_window(const AppHandle& app, const std::string& window) = 0;
  virtual void minimize(const AppHandle& app, const std::string& window) = 0;
  virtual void toggle_maximized(const AppHandle& app, const std::string& window) = 0;
  virtual void toggle_fullscreen(const AppHandle& app, const std::string& window) = 0;
  virtual void reload(const AppHandle& app, const std::string& window) = 0;
  virtual void zoom(const AppHandle& app, const std::string& window, ZoomChange change) = 0;
  // The application's about box, over the window.
  virtual void show_about(const AppHandle& app, const std::string& window) = 0;
};

struct TrayHost {
  virtual ~TrayHost() = default;
  // A command of the tray group is about to run: the host starts following the tray table (and
  // the menus its icons show), once per run.
  virtual void follow(const AppHandle& app) = 0;
};

}  // namespace kestrin::framework
