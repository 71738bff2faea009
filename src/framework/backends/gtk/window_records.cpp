// What a window's GTK side is alike on both toolkits: finding the record of a label, the
// records in label order, letting go of the widget, and the page's load and scripts. The rest of
// the window (its hints, showing, placing) is each toolkit's (gtk3/gtk3_windows.cpp,
// gtk4/gtk4_windows.cpp).
#include <string>
#include <string_view>
#include <vector>

#include "framework/backends/gtk/gtk_backend.hpp"
#include "framework/backends/linux/main_thread.hpp"

namespace kestrin::framework {

// Every window of a GTK application is this backend's.
WindowRecord* find_record(const AppHandle& app, std::string_view label) {
  KESTRIN_REQUIRE_MAIN_THREAD();
  return static_cast<WindowRecord*>(report::window_of(app, label));
}

std::vector<WindowRecord*> all_records(const AppHandle& app) {
  std::vector<WindowRecord*> records;
  for (BackendWindow* window : report::windows_of(app)) records.push_back(static_cast<WindowRecord*>(window));
  return records;
}

void WindowRecord::gone() {
#if KESTRIN_GTK4
  // The display outlives the window, and the handler's data goes with the window.
  panel_events.disconnect();
#endif
  panel.reset();
  window = nullptr;
  web_view = nullptr;
  menu_bar = nullptr;
  web_view_owner = {};
  window_owner = {};
}

void WindowRecord::load(const url::Url& address) {
  if (alive()) webkit_web_view_load_uri(web_view, address.href().c_str());
}

void WindowRecord::run_script(const std::string& script) {
  if (!alive()) return;
  webkit_web_view_evaluate_javascript(web_view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace kestrin::framework
