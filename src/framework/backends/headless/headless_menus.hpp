// The headless backend's menus and tray: nothing is drawn; every request is written to the
// backend's log, so that a test sees what the menu and tray groups asked of the platform:
//   "follow menus", "redraw <rid>" (the core's coalesced redraw of a tree),
//   "popup <rid> <window>" (at the pointer) or "popup <rid> <window> at <x> <y>",
//   "app menu <rid>|none", "window menu <window> <rid>|none", "help menu <rid>",
//   "windows menu <rid>", "follow trays", "tray <rid> shown" (made or changed),
//   "tray <rid> gone", and the predefined items' window operations: "edit <window> undo|redo|cut|
//   copy|paste|select_all", "close <window>", "minimize <window>", "toggle maximized <window>",
//   "toggle fullscreen <window>", "reload <window>", "zoom <window> in|out|actual_size",
//   "about <window>". Each is logged once the command's checks passed.
// Main thread.
#pragma once

#include <string_view>

#include "framework/core/menus/accelerator.hpp"
#include "framework/core/backend/menu_host.hpp"

namespace kestrin::framework::headless {

struct Headless;

// The accelerators' conventions, as the test sets them: Control first, as on Linux; a test may
// make Command the primary modifier, as on macOS. Modifiers are named by their key's name.
struct Conventions final : KeyConventions {
  std::uint32_t primary = modifier_control;
  std::uint32_t primary_modifier() const override { return primary; }
  std::string_view modifier_name(std::uint32_t modifier) const override {
    if (modifier == modifier_shift) return "Shift";
    if (modifier == modifier_control) return "Ctrl";
    if (modifier == modifier_alt) return "Alt";
    if (modifier == modifier_super) return primary == modifier_super ? "Command" : "Super";
    return "";
  }
};

struct Menus final : MenuHost {
  explicit Menus(Headless& owner) : backend(owner) {}
  Headless& backend;

  void follow(const AppHandle& app) override;
  void redraw(const AppHandle& app, std::uint64_t root) override;
  // A window the backend does not hold fails as on every backend; "popup" in the backend's
  // `failing` fails every popup (a window not shown).
  Result<void> popup(const AppHandle& app, std::uint64_t rid, const std::string& window,
                     std::optional<std::pair<double, double>> at) override;
  Result<void> set_app_menu(const AppHandle& app, std::optional<std::uint64_t> rid) override;
  Result<void> set_window_menu(const AppHandle& app, const std::string& window,
                               std::optional<std::uint64_t> rid) override;
  void set_help_menu(const AppHandle& app, std::uint64_t rid) override;
  void set_windows_menu(const AppHandle& app, std::uint64_t rid) override;

  void edit(const AppHandle& app, const std::string& window, EditCommand command) override;
  void close_window(const AppHandle& app, const std::string& window) override;
  void minimize(const AppHandle& app, const std::string& window) override;
  void toggle_maximized(const AppHandle& app, const std::string& window) override;
  void toggle_fullscreen(const AppHandle& app, const std::string& window) override;
  void reload(const AppHandle& app, const std::string& window) override;
  void zoom(const AppHandle& app, const std::string& window, ZoomChange change) override;
  void show_about(const AppHandle& app, const std::string& window) override;
};

struct Tray final : TrayHost {
  explicit Tray(Headless& owner) : backend(owner) {}
  Headless& backend;
  bool following = false;

  void follow(const AppHandle& app) override;
};

}  // namespace kestrin::framework::headless
