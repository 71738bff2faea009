// The quick panel: its creation and placement, hide_quick and the global-shortcut handler.
// Main thread.
#pragma once

#include <optional>
#include <utility>

#include "framework/api/app.hpp"
#include "framework/api/global_shortcut.hpp"

namespace kestrin {

// The panel's window attributes.
framework::WindowAttributes quick_panel_attributes();

// Top-left corner for the panel on a monitor W physical pixels wide at scale factor s:
// ((W / s - 420) * 0.5, 40), not clamped.
std::pair<double, double> quick_panel_position(double physical_width, double scale);

// Resolves "quick" against the site, creates the hidden panel and places it once.
Result<void> create_quick_panel(const framework::AppHandle& app, const url::Url& site);

// Hides the panel when it exists; answers nothing and never fails.
void hide_quick(const framework::AppHandle& app);

// Control+Shift+Space pressed, with a panel: show it and send "quick:toggle". Nothing else.
void shortcut_handler(const framework::AppHandle& app, const framework::Hotkey& hotkey,
                      const framework::ShortcutEvent& event);

}  // namespace kestrin
