#include "framework/backends/headless/headless_menus.hpp"

#include <sstream>

#include "framework/backends/headless/headless.hpp"
#include "framework/core/backend/backend_events.hpp"

namespace kestrin::framework::headless {
namespace {

std::string rid_text(std::optional<std::uint64_t> rid) { return rid ? std::to_string(*rid) : "none"; }

std::string number_text(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace

void Menus::follow(const AppHandle&) { backend.record("follow menus"); }

void Menus::redraw(const AppHandle&, std::uint64_t root) { backend.record("redraw " + std::to_string(root)); }

Result<void> Menus::popup(const AppHandle&, std::uint64_t rid, const std::string& window,
                          std::optional<std::pair<double, double>> at) {
  if (!backend.pages.count(window)) return fail(report::no_window_text(window));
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
  if (!backend.pages.count(window)) return fail(report::no_window_text(window));
  backend.record("window menu " + window + " " + rid_text(rid));
  return success();
}

void Menus::set_help_menu(const AppHandle&, std::uint64_t rid) { backend.record("help menu " + std::to_string(rid)); }

void Menus::set_windows_menu(const AppHandle&, std::uint64_t rid) {
  backend.record("windows menu " + std::to_string(rid));
}

void Menus::edit(const AppHandle&, const std::string& window, EditCommand command) {
  static constexpr const char* names[] = {"undo", "redo", "cut", "copy", "paste", "select_all"};
  backend.record("edit " + window + " " + names[int(command)]);
}

void Menus::close_window(const AppHandle&, const std::string& window) { backend.record("close " + window); }

void Menus::minimize(const AppHandle&, const std::string& window) { backend.record("minimize " + window); }

void Menus::toggle_maximized(const AppHandle&, const std::string& window) {
  backend.record("toggle maximized " + window);
}

void Menus::toggle_fullscreen(const AppHandle&, const std::string& window) {
  backend.record("toggle fullscreen " + window);
}

void Menus::reload(const AppHandle&, const std::string& window) { backend.record("reload " + window); }

void Menus::zoom(const AppHandle&, const std::string& window, ZoomChange change) {
  static constexpr const char* names[] = {"in", "out", "actual_size"};
  backend.record("zoom " + window + " " + names[int(change)]);
}

void Menus::show_about(const AppHandle&, const std::string& window) { backend.record("about " + window); }

void Tray::follow(const AppHandle& app) {
  if (following) return;
  following = true;
  backend.record("follow trays");
  // The handler holds no handle of its own: the application owns the table and the backend.
  const TrayTable& trays = report::tray_table(app);
  report::follow_trays(app, [this, &trays](std::uint64_t rid) {
    backend.record("tray " + std::to_string(rid) + (find_tray(trays, rid) ? " shown" : " gone"));
  });
}

}  // namespace kestrin::framework::headless
