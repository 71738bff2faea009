// The application's own record on Linux: GTK objects, registered services and hooks, windows by
// label, page listeners. Main-thread only, except where a member says otherwise.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "framework/access/access.hpp"
#include "framework/app.hpp"
#include "framework/gtk/gobject.hpp"
#include "framework/gtk/task_queue.hpp"

namespace kestrin::framework {

struct EventListener {
  std::uint64_t id = 0;
  std::string event;
  std::string webview_label;  // the page that listens
  std::optional<std::string> target;  // only events sent to this label (or to all) reach it
  std::uint64_t handler = 0;          // the page's callback id
};

// A window's record lives exactly as long as its widget: it is removed when the window is
// destroyed (windows.cpp), so `window` and `web_view` are valid while the record is found.
struct WindowRecord {
  std::string label;
  gtk::GObjectPtr<GtkWindow> window_owner;  // our own references, dropped with the record
  gtk::GObjectPtr<WebKitWebView> web_view_owner;
  GtkWindow* window = nullptr;   // window_owner.get()
  WebKitWebView* web_view = nullptr;  // web_view_owner.get()
  GtkWidget* menu_bar = nullptr;
  DownloadHook download_hook;    // empty: downloads are cancelled
  bool focusable = true;
  bool hide_on_close = false;    // a close request hides the window instead of destroying it
  bool sticky = false;
  bool keep_above = false;
  bool minimized = false;
  bool fullscreen = false;
  bool maximized = false;
  // Shown from hidden and its page not yet told so: events for the page wait here, in order,
  // so that the page handles them visible.
  bool showing = false;
  std::vector<std::string> held_scripts;
  // The calling page as the access checks see it, worked out once per address of the view.
  std::string caller_uri;
  access::CallerPage caller;
};

// Delivers the scripts held while the window was being shown.
void release_held_scripts(WindowRecord& record);

struct AppState {
  Builder builder;               // context, services and hooks as registered
  std::optional<url::Url> site;  // the front-end URL, the base of window addresses
  std::string bridge_key;        // this run's key, from the OS CSPRNG
  std::thread::id main_thread;
  GtkApplication* application = nullptr;
  gtk::GObjectPtr<WebKitWebContext> web_context;
  bool ready = false;

  // Windows by label; the map is written on the main thread only, the label set is what other
  // threads may consult. Both lose a label when its window is destroyed.
  std::map<std::string, std::unique_ptr<WindowRecord>> windows;
  mutable std::mutex labels_mutex;
  std::set<std::string> labels;

  std::vector<EventListener> listeners;
  std::uint64_t next_listener_id = 1;

  RunEventCallback on_run_event;
  gtk::TaskQueue tasks;  // post(): closed once the event loop has ended
};

// The record behind a handle, or null.
inline AppState* state_of(const AppHandle& app) { return app.state.get(); }

// Internal helpers shared by the Linux implementation files.
WindowRecord* find_record(AppState& state, std::string_view label);
Result<Window> attach_window(const AppHandle& app, std::unique_ptr<WindowRecord> record);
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
// Registers a page's listener and answers its id.
std::uint64_t add_listener(AppState& state, std::string event, std::string webview_label,
                           std::optional<std::string> target, std::uint64_t handler);
void deliver_event(AppState& state, std::string_view event, const nlohmann::json& payload,
                   std::optional<std::string_view> target);
void fail_start(const std::string& message);  // writes the message, exits with 101

}  // namespace kestrin::framework
