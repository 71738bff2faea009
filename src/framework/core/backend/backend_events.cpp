#include "framework/core/backend/backend_events.hpp"

#include <utility>

#include "framework/core/app_core.hpp"
#include "framework/core/menus/menu_state.hpp"

namespace kestrin::framework::report {

Backend& backend_of(const AppHandle& app) { return *app.state->backend; }

BackendWindow* window_of(const AppHandle& app, std::string_view label) {
  WindowEntry* entry = core::find_entry(*app.state, label);
  return entry ? entry->window.get() : nullptr;
}

std::vector<BackendWindow*> windows_of(const AppHandle& app) {
  std::vector<BackendWindow*> windows;
  for (auto& [label, entry] : app.state->entries)
    if (entry.window) windows.push_back(entry.window.get());
  return windows;
}

std::string no_window_text(std::string_view label) { return core::no_window_text(label); }

std::unique_ptr<BackendWindow> window_gone(const AppHandle& app, std::string_view label) {
  return core::forget_window(*app.state, label);
}

CloseOutcome close_asked(const AppHandle& app, std::string_view label) { return core::close_requested(app, label); }

void window_event(const AppHandle& app, std::string_view label, WindowEventKind kind) {
  core::window_event(app, label, kind);
}

std::vector<std::string> page_scripts(const AppHandle& app) { return core::page_scripts(*app.state); }

void new_document(const AppHandle& app, std::string_view label) { core::forget_listeners(*app.state, label); }

bool is_events_request(const AppHandle& app, std::string_view posted) {
  return core::is_events_request(*app.state, posted);
}

bool wait_for_events(const AppHandle& app, std::string_view label, std::function<void(std::string)> answer) {
  return core::wait_for_events(*app.state, label, std::move(answer));
}

std::optional<std::string> page_message(const AppHandle& app, std::string_view label, const std::string& page_url,
                                        std::string_view posted) {
  return core::answer_page_message(app, label, page_url, posted);
}

bool navigation_allowed(const AppHandle& app, std::string_view label, std::string_view uri) {
  return core::navigation_allowed(app, label, uri);
}

bool new_window_allowed(std::string_view uri) { return core::new_window_allowed(uri); }

core::ResponseAnswer response_answer(const core::ResponseFacts& response) { return core::response_answer(response); }

bool permission_granted(const AppHandle& app, const core::PermissionRequest& request) {
  return core::permission_granted(*app.state, request);
}

std::optional<core::DownloadId> download_started(const AppHandle& app, std::string_view label, std::string_view uri,
                                                 std::function<void()> cancel) {
  return core::download_started(app, label, uri, std::move(cancel));
}

std::optional<std::filesystem::path> download_destination(const AppHandle& app, core::DownloadId id,
                                                          const std::string& suggested) {
  return core::download_destination(app, id, suggested);
}

void download_failed(const AppHandle& app, core::DownloadId id, std::string_view reason) {
  core::download_failed(app, id, reason);
}

void download_finished(const AppHandle& app, core::DownloadId id) { core::download_finished(app, id); }

void download_dropped(const AppHandle& app, core::DownloadId id) { core::download_dropped(app, id); }

void end_downloads(const AppHandle& app) { core::end_downloads(app); }

void item_chosen(const AppHandle& app, MenuTree tree, std::uint64_t rid, const std::string& window) {
  activate_item(app, tree, rid, window);
}

const TrayTable& tray_table(const AppHandle& app) { return menu_state(app).trays; }

void follow_trays(const AppHandle& app, std::function<void(std::uint64_t rid)> changed) {
  menu_state(app).trays.changed = std::move(changed);
}

}  // namespace kestrin::framework::report
