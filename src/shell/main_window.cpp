#include "shell/main_window.hpp"

namespace kestrin {

void show_main(const framework::AppHandle& app) {
  auto window = framework::get_window(app, "main");
  if (!window) return;
  // Each step is issued whatever the previous one reported; focus last, once shown.
  (void)framework::unminimize(*window);
  (void)framework::show(*window);
  (void)framework::set_focus(*window);
}

void on_window_event(const framework::Window& window, framework::WindowEvent& event) {
  if (event.kind == framework::WindowEventKind::close_requested && window.label == "main") {
    event.prevent_close();
    (void)framework::hide(window);
  }
}

void on_run_event(const framework::AppHandle& app, const framework::RunEvent& event) {
  if (event.kind == framework::RunEventKind::reopen) show_main(app);
}

}  // namespace kestrin
