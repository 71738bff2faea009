// The application's own record on Linux: the core's record extended with the GTK objects and
// the windows' GTK sides by label. Main-thread only, except where a member says otherwise.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>

#include "framework/api/app.hpp"
#include "framework/core/app_core.hpp"
#include "framework/backends/gtk/gobject.hpp"
#include "framework/backends/gtk/task_queue.hpp"

namespace kestrin::framework {

// A window's GTK side lives exactly as long as its widget: it is removed when the window is
// destroyed (windows.cpp), so `window` and `web_view` are valid while the record is found. The
// window's portable record (WindowEntry) is the core's, under the same label.
struct WindowRecord {
  std::string label;
  gtk::GObjectPtr<GtkWindow> window_owner;  // our own references, dropped with the record
  gtk::GObjectPtr<WebKitWebView> web_view_owner;
  GtkWindow* window = nullptr;   // window_owner.get()
  WebKitWebView* web_view = nullptr;  // web_view_owner.get()
  GtkWidget* menu_bar = nullptr;
  bool focusable = true;
  bool sticky = false;
  bool keep_above = false;
  bool minimized = false;
  bool fullscreen = false;
  bool maximized = false;
};

// The portable part (hooks, services, window entries, listeners, the key) is the core record it
// extends; here are the GTK handles.
struct AppState : core::AppCore {
  gtk::GObjectPtr<GtkApplication> application;
  gtk::GObjectPtr<WebKitWebContext> web_context;

  // The windows' GTK sides by label, main thread only; each has a core entry of the same label.
  std::map<std::string, std::unique_ptr<WindowRecord>> windows;

  gtk::TaskQueue tasks;  // post(): closed once the event loop has ended
};

// Internal helpers shared by the Linux implementation files.
WindowRecord* find_record(AppState& state, std::string_view label);
void install_standard_menu(const AppHandle& app, WindowRecord& record);
// A close request, exactly as the title bar's close button sends it (menu.cpp).
void request_close(GtkWindow* window);
void setup_web_view(const AppHandle& app, WindowRecord& record);
// Alerts, confirms, prompts and leave-page questions of the view's page (dialogs.cpp).
void handle_script_dialogs(const AppHandle& app, WebKitWebView* view, const std::string& label);
// The shell's gesture keys never reach the window's pages (own_window_keys.cpp).
void keep_gesture_keys_from_pages(GtkWindow* window);
// Answers one page call (the message the bridge script posted); never throws.
void handle_page_message(const AppHandle& app, WindowRecord& record, JSCValue* message,
                         WebKitScriptMessageReply* reply);
void fail_start(const std::string& message);  // writes the message, exits with 101

}  // namespace kestrin::framework
