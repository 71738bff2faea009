// The headless backend's menus and tray: nothing is drawn; every request is written to the
// backend's log, so that a test sees what the menu and tray groups asked of the platform:
//   "follow menus", "popup <rid> <window>" (at the pointer) or "popup <rid> <window> at <x> <y>",
//   "app menu <rid>|none", "window menu <window> <rid>|none", "help menu <rid>",
//   "windows menu <rid>", "follow trays", "tray <rid> shown" (made or changed),
//   "tray <rid> gone". Each is logged once the command's checks passed.
// Main thread.
#pragma once

#include "framework/core/menus/menu_host.hpp"

namespace kestrin::framework::headless {

struct Headless;

struct Menus final : MenuHost {
  explicit Menus(Headless& owner) : backend(owner) {}
  Headless& backend;
  bool following = false;

  void follow(const AppHandle& app) override;
  // A window the backend does not hold fails as on every backend; "popup" in the backend's
  // `failing` fails every popup (a window not shown).
  Result<void> popup(const AppHandle& app, std::uint64_t rid, const std::string& window,
                     std::optional<std::pair<double, double>> at) override;
  Result<void> set_app_menu(const AppHandle& app, std::optional<std::uint64_t> rid) override;
  Result<void> set_window_menu(const AppHandle& app, const std::string& window,
                               std::optional<std::uint64_t> rid) override;
  void set_help_menu(const AppHandle& app, std::uint64_t rid) override;
  void set_windows_menu(const AppHandle& app, std::uint64_t rid) override;
};

struct Tray final : TrayHost {
  explicit Tray(Headless& owner) : backend(owner) {}
  Headless& backend;
  bool following = false;

  void follow(const AppHandle& app) override;
};

}  // namespace kestrin::framework::headless
