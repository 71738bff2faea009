// The web-view framework the shell is written against: the application handle, windows found by
// label, window operations, events to pages, task posting, services and the event loop.
// Public headers carry no platform type; the portable core (core/) implements them over a
// backend (backend.hpp): gtk/ on Linux, headless/ in memory for the unit tests.
//
// Threads: build() and run() on the main thread. Window operations, emit and post may be called
// from any thread: on the main thread they act before returning; elsewhere they are queued to the
// event loop and act there in the order issued.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/api/context.hpp"
#include "base/result.hpp"
#include "url/url.hpp"

namespace kestrin::framework {

namespace core {
struct AppCore;  // the core's record of the application (core/app_core.hpp)
}

// A copyable handle to the running application.
struct AppHandle {
  std::shared_ptr<core::AppCore> state;
};

// A window found by its label; valid only for the step that looked it up.
struct Window {
  AppHandle app;
  std::string label;
};

// The calling or navigating web view; in this framework its label is its window's label.
struct WebViewRef {
  AppHandle app;
  std::string label;
};

// --- windows -------------------------------------------------------------------------------

// Window attributes for windows created in code.
struct WindowAttributes {
  std::string title;
  double width = 800, height = 600;  // inner size, logical
  bool visible = true;
  bool decorations = true;
  bool resizable = true;
  bool always_on_top = false;        // floating level
  bool focusable = true;             // false: never takes keyboard focus or activates the app
  bool visible_on_all_workspaces = false;
  bool shadow = true;
  bool skip_taskbar = false;
  bool hide_on_close = false;        // a close request hides the window; it is never destroyed by one
};

// A download as the download hook sees it.
enum class DownloadEventKind { requested, finished };
struct DownloadEvent {
  DownloadEventKind kind = DownloadEventKind::requested;
  url::Url url;
  std::filesystem::path destination;  // requested: the proposal, which the hook may replace
  std::optional<std::filesystem::path> written;  // finished: the path written, when there is one
  bool success = false;                          // finished: whether it succeeded
};
// requested: true lets the download write at `destination`; false cancels it.
using DownloadHook = std::function<bool(const WebViewRef&, DownloadEvent&)>;

// Creates a window and its web view from a configured definition (main thread).
Result<Window> create_window(const AppHandle& app, const WindowDefinition& definition,
                             DownloadHook download_hook);
// Creates a window and its web view by label and address (main thread).
Result<Window> create_window(const AppHandle& app, const std::string& label,
                             const url::Url& address, const WindowAttributes& attributes);

// The window with exactly this label, or none. Any thread.
std::optional<Window> get_window(const AppHandle& app, std::string_view label);

Result<void> show(const Window& window);         // visible and in front; never activates the app
Result<void> hide(const Window& window);         // ordered out, not destroyed
Result<void> unminimize(const Window& window);   // restores a minimised window
Result<void> set_focus(const Window& window);    // only when visible and not minimised
Result<void> set_position(const Window& window, double x, double y);  // logical desktop coords

// The primary monitor: full size in physical pixels and its scale factor.
struct Monitor {
  double x = 0, y = 0;
  double width = 0, height = 0;
  double scale = 1;
};
// none when the system names no primary monitor; an error when the query fails.
Result<std::optional<Monitor>> primary_monitor(const AppHandle& app);

// The user's Downloads folder as the platform's conventions name it (on Linux: HOME's, else the
// account's home, joined with "Downloads"). Main thread.
Result<std::filesystem::path> downloads_folder(const AppHandle& app);

// --- events to pages ---------------------------------------------------------------------

// To the pages of windows whose label is `target` that listen for `event`. Any thread.
Result<void> emit_to(const AppHandle& app, std::string_view target, std::string_view event,
                     const nlohmann::json& payload);
// To every page that listens for `event`. Any thread.
Result<void> emit(const AppHandle& app, std::string_view event, const nlohmann::json& payload);

// Runs `task` on the main thread, after the tasks posted before it. Fails once the loop is gone.
Result<void> post(const AppHandle& app, std::function<void()> task);
// Runs `task` on the main thread once `delay` has passed, from the main loop: no thread waits.
// Main thread.
void post_after(const AppHandle& app, std::chrono::milliseconds delay, std::function<void()> task);

// --- page calls ----------------------------------------------------------------------------

// A page call that the access rules let through.
struct CommandCall {
  AppHandle app;
  std::string name;     // the full name: "show_main", "plugin:window|title"
  std::string command;  // for service commands, the part after "|"; else the name
  nlohmann::json args = nlohmann::json::object();
  std::string window_label;
  std::string webview_label;
  std::string page_url;
  std::vector<ScopeList> scope;  // matched grants' scope lists, then the service-wide list
};

// Answer of a command: a JSON value, or an error text for the page.
using CommandResult = Result<nlohmann::json>;
using CommandFn = std::function<CommandResult(CommandCall&)>;

// The shell's command handler: none when it did not handle the call (the page then gets
// "Command <name> not found").
using CommandHandler = std::function<std::optional<CommandResult>(CommandCall&)>;

// A service: page commands called as "plugin:<name>|<command>", an optional navigation hook,
// scripts for every page, and a step run when the loop is ready.
using NavigationHook = std::function<bool(const WebViewRef&, const url::Url&)>;
struct Service {
  std::string name;
  std::map<std::string, CommandFn> commands;
  NavigationHook navigation;               // empty: allows everything
  std::vector<std::string> page_scripts;   // injected at document start, top frame
  std::function<void(const AppHandle&)> on_ready;
};

// --- window and run events -----------------------------------------------------------------

enum class WindowEventKind { close_requested, focused, unfocused, moved, resized, other };
struct WindowEvent {
  WindowEventKind kind = WindowEventKind::other;
  bool close_prevented = false;
  void prevent_close() { close_prevented = true; }
};
using WindowEventHook = std::function<void(const Window&, WindowEvent&)>;

enum class RunEventKind { ready, reopen, exit_requested, exit, other };
struct RunEvent {
  RunEventKind kind = RunEventKind::other;
  bool has_visible_windows = false;  // reopen only
};
using RunEventCallback = std::function<void(const AppHandle&, const RunEvent&)>;

using SetupStep = std::function<Result<void>(const AppHandle&)>;

// What a page's <input type=file> asks for.
struct FileChooserAsk {
  bool multiple = false;
  // The filter the chooser offers, from the input's accept attribute: patterns ("*.pdf") and
  // types ("image/png"); empty: any file.
  std::vector<std::string> filter;
};

// One item of a context menu a web view is about to show.
struct ContextMenuEntry {
  std::string action;  // the engine's name for it, e.g. "spelling-guess", "ignore-spelling"
  std::string label;
};

// Stand-ins a test build puts in place of the platform's devices, dialogs and default handler,
// and the reports it reads of what the desktop did. The product sets none: every field empty
// leaves each request to the system. Called on the main thread.
struct BuilderOptions {
  bool mock_capture_devices = false;  // WebKit's mock microphones instead of real ones
  // Opens an address instead of the desktop's default handler.
  std::function<Result<void>(const std::string& address)> open_address;
  // The files to answer a page's file chooser with, or none to show the system's chooser.
  std::function<std::optional<std::vector<std::string>>(const FileChooserAsk&)> answer_file_chooser;
  // The file to write a page's print request to as PDF, or none to show the print dialog; then
  // the end of that print (`error` empty when the file is written).
  std::function<std::optional<std::string>()> print_to_file;
  std::function<void(const std::string& path, const std::string& error)> print_to_file_done;
  std::function<void(const std::vector<ContextMenuEntry>&)> context_menu_shown;
  // The spell-checking languages in force once they are set (empty: spell checking is off).
  std::function<void(const std::vector<std::string>&)> spell_checking_set;
  // How long the desktop's shortcut portal is waited for, each call and each answer (zero: the
  // product's waits, 10 s for a call and 30 s for an answer).
  std::chrono::milliseconds portal_wait{0};
};

// What the shell registers before the application is built, in registration order.
struct Builder {
  Context context;
  std::vector<Service> services;
  CommandHandler command_handler;
  WindowEventHook window_event_hook;
  SetupStep setup;
  BuilderOptions options;
};

// Builds the application (main thread): the run's bridge key, the backend linked into the
// program. The standard menu is installed here.
Result<AppHandle> build(Builder builder);

// Runs the event loop; never returns. The process ends with the loop's exit status. A failing
// setup step writes "Failed to setup app: <error>" and ends the process with status 101.
[[noreturn]] void run(const AppHandle& app, RunEventCallback on_run_event);

// The configuration the application was built with (read-only).
const Context& context(const AppHandle& app);

}  // namespace kestrin::framework
