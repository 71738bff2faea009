// What a platform draws for the menu and tray groups: popups, menu bars and tray icons, from
// the tables the core keeps (menu_state.hpp). The groups' commands check their arguments and
// change the tables in the core; a host only shows the result. Reached through the Backend.
// Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/result.hpp"
#include "framework/api/app.hpp"

namespace kestrin::framework {

struct MenuHost {
  virtual ~MenuHost() = default;
  // A command of the menu group is about to run: the host starts following the pages' menu
  // table (once per run; later calls do nothing).
  virtual void follow(const AppHandle& app) = 0;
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
};

struct TrayHost {
  virtual ~TrayHost() = default;
  // A command of the tray group is about to run: the host starts following the tray table (and
  // the menus its icons show), once per run.
  virtual void follow(const AppHandle& app) = 0;
};

}  // namespace kestrin::framework
