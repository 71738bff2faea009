// The main window's lifecycle: a close only hides it; show_main brings it back. Main thread.
#pragma once

#include "framework/api/app.hpp"

namespace kestrin {

// Unminimises, shows and focuses the window labelled "main", in that order; nothing without it.
void show_main(const framework::AppHandle& app);

// Cancels a close request of "main" and hides it; every other event is left alone.
void on_window_event(const framework::Window& window, framework::WindowEvent& event);

// The reopen event brings the main window forward; every other run event is left alone.
void on_run_event(const framework::AppHandle& app, const framework::RunEvent& event);

}  // namespace kestrin
