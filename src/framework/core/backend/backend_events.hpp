// What a platform reports to the core, the other direction of backend.hpp: a window gone, a
// close asked, focus and the window's other events, a page's message and its request for
// events, a new document, download events, the web view's decisions (navigation, new window,
// response, permission), a menu item chosen; load and crash events go to the view's recovery
// (core/recovery/view_recovery.hpp), which the backend holds. A backend calls the core through
// these and Backend's own types only, never the core's record. Main thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/api/app.hpp"
#include "framework/core/backend/backend.hpp"
#include "framework/core/downloads/downloads.hpp"
#include "framework/core/menus/menu_actions.hpp"
#include "framework/core/menus/tray_model.hpp"
#include "framework/core/view_rules.hpp"

namespace kestrin::framework {

// What a close request comes to: the shell's hook may prevent it; windows kept for the run hide.
enum class CloseOutcome { close, prevented, hide };

// What a page's message is answered with once its window is gone.
inline constexpr const char* window_gone_reply = "the window is gone";

namespace report {

// --- the backend's own objects, as the core holds them ------------------------------------
// The application's backend, and the window of `label` it made (none: no such window).
Backend& backend_of(const AppHandle& app);
BackendWindow* window_of(const AppHandle& app, std::string_view label);
// Every window the backend made, in label order.
std::vector<BackendWindow*> windows_of(const AppHandle& app);
// The message of an operation on a label that names no window.
std::string no_window_text(std::string_view label);

// --- windows ------------------------------------------------------------------------------
// The window is gone (however it went): its label, record and pages' listeners go with it.
// Answers its backend window, which the caller drops when it suits (at once, unless the caller
// may be inside one of its operations).
std::unique_ptr<BackendWindow> window_gone(const AppHandle& app, std::string_view label);
CloseOutcome close_asked(const AppHandle& app, std::string_view label);
// Focus, moves and the like, for the shell's hook.
void window_event(const AppHandle& app, std::string_view label, WindowEventKind kind);

// --- pages ----------------------------------------------------------------------------------
// The scripts every view runs at the start of each document, in order.
std::vector<std::string> page_scripts(const AppHandle& app);
// A new document in the view: its old listeners and the events due to it are gone.
void new_document(const AppHandle& app, std::string_view label);
// Whether the posted text is the bridge script's request for its page's events.
bool is_events_request(const AppHandle& app, std::string_view posted);
// The page's request for its events: `answer` is called once, with their JSON text, when events
// are due. False, and `answer` let go, when there is no such window.
bool wait_for_events(const AppHandle& app, std::string_view label, std::function<void(std::string)> answer);
// A page call posted by the view `label` at `page_url`: its answer text, or none when it is
// dropped (wrong or missing key). Never throws for what a page posts.
std::optional<std::string> page_message(const AppHandle& app, std::string_view label, const std::string& page_url,
                                        std::string_view posted);

// --- the web view's decisions (core/view_rules.hpp) -----------------------------------------
bool navigation_allowed(const AppHandle& app, std::string_view label, std::string_view uri);
bool new_window_allowed(std::string_view uri);
core::ResponseAnswer response_answer(const core::ResponseFacts& response);
bool permission_granted(const AppHandle& app, const core::PermissionRequest& request);

// --- downloads (core/downloads/downloads.hpp says what each does) ---------------------------
std::optional<core::DownloadId> download_started(const AppHandle& app, std::string_view label, std::string_view uri,
                                           std::function<void()> cancel);
std::optional<std::filesystem::path> download_destination(const AppHandle& app, core::DownloadId id,
                                                          const std::string& suggested);
void download_failed(const AppHandle& app, core::DownloadId id, std::string_view reason);
void download_finished(const AppHandle& app, core::DownloadId id);
void download_dropped(const AppHandle& app, core::DownloadId id);
void end_downloads(const AppHandle& app);

// --- menus and tray icons -------------------------------------------------------------------
// An item of the tree chosen in the window `window` (core/menus/menu_actions.hpp).
void item_chosen(const AppHandle& app, MenuTree tree, std::uint64_t rid, const std::string& window);
// The tray icons' table, and the tray host following it: `changed` hears every icon made,
// changed or gone, by rid (once per run; the host's handler replaces none before it).
const TrayTable& tray_table(const AppHandle& app);
void follow_trays(const AppHandle& app, std::function<void(std::uint64_t rid)> changed);

}  // namespace report
}  // namespace kestrin::framework
