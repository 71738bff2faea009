#include "framework/backends/headless/headless_menus.hpp"

#include <sstream>

#include "framework/backends/headless/headless.hpp"
#include "framework/core/menus/menu_state.hpp"

namespace kestrin::framework::headless {
namespace {

std::string rid_text(std::optional<std::uint64_t> rid) { return rid ? std::to_string(*rid) : "none"; }

std::string number_text(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace

void Menus::follow(const AppHandle&) {
  if (following) return;
  following = true;
  backend.record("follow menus");
}

Result<void> Menus::popup(const AppHandle&, std::uint64_t rid, const std::string& window,
                          std::optional<std::pair<double, double>> at) {
  if (!backend.pages.count(window)) return fail(core::no_window_text(window));
  if (backend.failing.count("popup")) return fail("window " + window + " is not shown");
  std::string step = "popup " + std::to_string(rid) + " " + window;
  if (at) step += " at " + number_text(at->first) + " " + number_text(at->second);
  backend.record(std::move(step));
  return success();
}

Result<void> Menus::set_app_menu(const AppHandle&, std::optional<std::uint64_t> rid) {
  backend.record("app menu " + rid_text(rid));
  return success();
}

Result<void> Menus::set_window_menu(const AppHandle&, const std::string& window, std::optional<std::uint64_t> rid) {
  if (!backend.pages.count(window)) return fail(core::no_window_text(window));
  backend.record("window menu " + window + " " + rid_text(rid));
  return success();
}

void Menus::set_help_menu(const AppHandle&, std::uint64_t rid) { backend.record("help menu " + std::to_string(rid)); }

void Menus::set_windows_menu(const AppHandle&, std::uint64_t rid) {
  backend.record("windows menu " + std::to_string(rid));
}

void Tray::follow(const AppHandle& app) {
  if (following) return;
  following = true;
  backend.record("follow trays");
  // The handler holds no handle of its own: the application owns the table and the backend.
  MenuState& state = menu_state(app);
  state.trays.changed = [this, &state](std::uint64_t rid) {
    backend.record("tray " + std::to_string(rid) + (find_tray(state.trays, rid) ? " shown" : " gone"));
  };
}

}  // namespace kestrin::framework::headless
