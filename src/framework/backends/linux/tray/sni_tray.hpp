// The tray host of every Linux backend: tray icons as StatusNotifierItems on the session bus, each
// icon's menu exported beside it as com.canonical.dbusmenu, spoken directly over GDBus (GIO only,
// no toolkit). What the toolkit does for it is small and handed in: the icon's menu popped up at
// the point the tray host names, and PNG bytes for a menu item's icon; an exported item chosen
// goes to the core, which also follows the menu table for it (core/menus/menu_actions.hpp).
// Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/api/app.hpp"
#include "framework/core/commands/image_resources.hpp"
#include "framework/core/backend/menu_host.hpp"
#include "framework/core/menus/tray_model.hpp"

namespace kestrin::framework {

// The toolkit's part of the tray.
struct TrayToolkit {
  // Pops up the icon's menu at (x, y), screen coordinates, with no input event behind it.
  std::function<void(const AppHandle& app, const TrayIcon& icon, int x, int y)> popup;
  // The image as PNG data; empty when it cannot be encoded.
  std::function<std::vector<std::uint8_t>(const Image& image)> png;
};

// The tray's state on the bus (sni_tray.cpp): made when the tray group is first used.
struct TrayBus;

struct SniTray final : TrayHost {
  explicit SniTray(TrayToolkit toolkit_);
  ~SniTray() override;
  SniTray(const SniTray&) = delete;
  SniTray& operator=(const SniTray&) = delete;

  void follow(const AppHandle& app) override;
  // The menu tree `root` changed: the icons showing it announce their new layout (a tree no
  // longer in the table is taken off its icons by the core, which then reports them changed).
  void menus_changed(const AppHandle& app, std::uint64_t root);

  TrayToolkit toolkit;
  std::unique_ptr<TrayBus> bus;
};

}  // namespace kestrin::framework
