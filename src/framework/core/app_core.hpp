// The framework's portable record of a running application: what the shell registered, the
// window records by label (each owning its backend window), the page listeners, the page-call
// key and the backend. An AppHandle holds it.
// Threads: main thread only, except `labels`, which any thread may consult under its mutex.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/access/access.hpp"
#include "framework/api/app.hpp"
#include "framework/core/backend/backend.hpp"
#include "framework/core/backend/backend_events.hpp"
#include "framework/core/downloads/downloads.hpp"
#include "framework/core/keys/key_dispatch.hpp"

namespace kestrin::framework {

struct MenuState;  // framework/core/menus/menu_state.hpp

struct EventListener {
  std::uint64_t id = 0;
  std::string event;
  std::string webview_label;  // the page that listens
  std::optional<std::string> target;  // only events sent to this label (or to all) reach it
  std::uint64_t handler = 0;          // the page's callback id
};

// A window as the core knows it: it lives from its creation until the backend reports the
// window gone (forget_window), and owns what the backend drew for it.
struct WindowEntry {
  std::string label;
  std::unique_ptr<BackendWindow> window;
  DownloadHook download_hook;  // empty: downloads are cancelled
  bool hide_on_close = false;  // a close request hides the window instead of destroying it
  // Shown from hidden and its page not yet told so: events for the page wait here, in order,
  // so that the page handles them visible.
  bool showing = false;
  std::vector<std::string> held_scripts;
  // The page's events as data: once its bridge script has asked for them, they go as the
  // answer to its standing request, never as scripts. `due_events` holds the deliveries not yet
  // sent (JSON texts, comma-separated, in order); `answer_events` answers the request waiting.
  bool asks_for_events = false;
  std::string due_events;
  std::function<void(std::string)> answer_events;
  // The calling page as the access checks see it, worked out once per address of the view.
  std::string caller_uri;
  access::CallerPage caller;
};

namespace core {

struct AppCore {
  Builder builder;               // context, services and hooks as registered
  std::optional<url::Url> site;  // the front-end URL, the base of window addresses
  std::string bridge_key;        // this run's key, from the OS CSPRNG
  bool ready = false;
  std::unique_ptr<Backend> backend;
  // The framework's command groups made so far, by name (core/commands/group_registry.hpp).
  std::map<std::string, Service, std::less<>> groups;

  std::map<std::string, WindowEntry, std::less<>> entries;
  // The labels of `entries`, for other threads; written with `entries` on the main thread.
  mutable std::mutex labels_mutex;
  std::set<std::string, std::less<>> labels;

  std::vector<EventListener> listeners;
  std::uint64_t next_listener_id = 1;

  RunEventCallback on_run_event;

  std::shared_ptr<MenuState> menus;  // menus, tray icons, resources; made when first needed
  KeyMonitors key_monitors;  // fed by the backend's key source once the first is added

  Downloads downloads;  // in flight (core/downloads/downloads.hpp)
};

// Settles the fields every backend fills the same way: the site, the key, the builder.
Result<void> init_core(AppCore& core, Builder builder, std::string bridge_key);

// What the backend is started with for this application.
BackendOptions backend_options(const Builder& builder);

// --- window records (windows.cpp) ---------------------------------------------------------
WindowEntry* find_entry(AppCore& core, std::string_view label);
// The message of an operation on a label that names no window.
std::string no_window_text(std::string_view label);
// The window is gone (however it went): its label, record and pages' listeners go with it.
// Answers its backend window, which the caller drops when it suits (at once, unless the caller
// may be inside one of its operations).
std::unique_ptr<BackendWindow> forget_window(AppCore& core, std::string_view label);
// A close request: the shell's hook may prevent it; windows kept for the run hide instead.
CloseOutcome close_requested(const AppHandle& app, std::string_view label);
// Focus, moves and the like, passed to the shell's hook.
void window_event(const AppHandle& app, std::string_view label, WindowEventKind kind);

// --- events to pages (events.cpp) ---------------------------------------------------------
std::uint64_t add_listener(AppCore& core, std::string event, std::string webview_label,
                           std::optional<std::string> target, std::uint64_t handler);
void remove_listener(AppCore& core, std::uint64_t id, std::string_view webview_label);
// A new document in the view: its old listeners, its request for events and the events due to
// it are gone.
void forget_listeners(AppCore& core, std::string_view webview_label);
void deliver_event(AppCore& core, std::string_view event, const nlohmann::json& payload,
                   std::optional<std::string_view> target);
// The window is shown from hidden: its page's events wait until the backend is idle.
void hold_scripts_until_shown(const AppHandle& app, WindowEntry& entry);
// Delivers the scripts and events held while the window was being shown, in order.
void release_held_scripts(AppCore& core, std::string_view label);
// Whether the posted text is the bridge script's request for its page's events: it carries the
// run's key in a frame of its own, which no page call has.
bool is_events_request(const AppCore& core, std::string_view posted);
// The page's request for its events: `answer` is kept until events are due, then called once
// with their JSON text, an array of [event, payload, [[handler, listener id], ...]] in the order
// they were sent. A request that comes while another waits replaces it. False, and `answer` let
// go, when there is no such window.
bool wait_for_events(AppCore& core, std::string_view label, std::function<void(std::string)> answer);

// --- page calls (page_calls/page_call.cpp) ------------------------------------------------
// The answer to one posted page call of the view `label` at `page_url`, or none when the call is
// dropped (wrong or missing key). Never throws for what a page posts.
std::optional<CommandResult> settle_page_call(const AppHandle& app, std::string_view label,
                                              const std::string& page_url, std::string_view posted);
// The answer as the bridge script reads it: [true, value] or [false, error text].
std::string answer_text(const CommandResult& result);
// settle_page_call's answer as text, for a backend's reply: an exception on the way becomes the
// call's error (or, when even that cannot be written, a line on standard error and no answer).
std::optional<std::string> answer_page_message(const AppHandle& app, std::string_view label,
                                               const std::string& page_url, std::string_view posted);
// The scripts every view runs at the start of each document, in order: the bridge with this
// run's key, then each service's page scripts.
std::vector<std::string> page_scripts(const AppCore& core);

// --- run events (app.cpp) -------------------------------------------------------------------
// The application is activated: the first time the ready steps (services, setup, ready event),
// later the reopen event.
void activate(const AppHandle& app);

}  // namespace core

}  // namespace kestrin::framework
