#include "shell/quick_panel.hpp"

namespace kestrin {

framework::WindowAttributes quick_panel_attributes() {
  framework::WindowAttributes attributes;
  attributes.title = "Kestrin";
  attributes.width = 420;
  attributes.height = 76;
  attributes.visible = false;
  attributes.decorations = false;
  attributes.resizable = false;
  attributes.always_on_top = true;
  attributes.focusable = false;
  attributes.visible_on_all_workspaces = true;
  attributes.shadow = true;
  attributes.skip_taskbar = true;
  // The panel lives for the run: a close request from the window manager only hides it.
  attributes.hide_on_close = true;
  return attributes;
}

std::pair<double, double> quick_panel_position(double physical_width, double scale) {
  return {(physical_width / scale - 420.0) * 0.5, 40.0};
}

Result<void> create_quick_panel(const framework::AppHandle& app, const url::Url& site) {
  auto address = url::parse("quick", &site);
  if (!address) return fail(std::string(address.error().text()));
  auto panel = framework::create_window(app, "quick", address.value(), quick_panel_attributes());
  if (!panel) return fail(panel.error());
  auto monitor = framework::primary_monitor(app);
  if (!monitor) return fail(monitor.error());
  if (monitor->has_value()) {
    auto [x, y] = quick_panel_position((*monitor)->width, (*monitor)->scale);
    Result<void> moved = framework::set_position(*panel, x, y);
    if (!moved) return moved;
  }
  return success();
}

void hide_quick(const framework::AppHandle& app) {
  if (auto panel = framework::get_window(app, "quick")) (void)framework::hide(*panel);
}

void shortcut_handler(const framework::AppHandle& app, const framework::Hotkey& hotkey,
                      const framework::ShortcutEvent& event) {
  if (event.state != framework::ShortcutState::pressed) return;
  static const framework::Hotkey toggle{framework::modifier_control | framework::modifier_shift, "Space"};
  if (!(hotkey == toggle)) return;
  auto panel = framework::get_window(app, "quick");
  if (!panel) return;
  (void)framework::show(*panel);
  (void)framework::emit_to(app, "quick", "quick:toggle", nullptr);
}

}  // namespace kestrin
