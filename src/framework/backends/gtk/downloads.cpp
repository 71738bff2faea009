// Downloads on WebKitGTK: the core decides each one (the window's hook, the reserved name) before
// the web view writes, and a download that fails, or is cut off by quitting, takes its reserved
// file with it. Every signal handler here catches what the hook or the file system throws.
#include "framework/backends/gtk/downloads.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/app_core.hpp"
#include "framework/core/downloads/download_reservation.hpp"
#include "framework/backends/gtk/app_state.hpp"

namespace kestrin::framework {
namespace {

struct DownloadState;

// Downloads not yet finished, so that quitting can remove what they reserved.
std::vector<DownloadState*>& unfinished() {
  static std::vector<DownloadState*> downloads;
  return downloads;
}

struct DownloadState {
  AppHandle app;
  WebKitDownload* download = nullptr;  // owns this record
  std::string label;
  std::optional<url::Url> address;
  std::string reserved;  // the file this shell created for the download
  bool failed = false;
  bool finished = false;
  bool quitting = false;

  DownloadState(AppHandle owner, WebKitDownload* started, std::string view_label)
      : app(std::move(owner)), download(started), label(std::move(view_label)) {
    unfinished().push_back(this);
  }
  // WebKit lets go of a download without failing or finishing it when its network process
  // dies: what that process left under the reserved name is a partial report.
  ~DownloadState() {
    done();
    if (!finished && !reserved.empty()) cut_off("was cut off before it was finished");
  }
  DownloadState(const DownloadState&) = delete;
  DownloadState& operator=(const DownloadState&) = delete;
  void done() { std::erase(unfinished(), this); }
  void cut_off(const char* how) noexcept;
};

// One line on standard error; the path comes from a page's suggestion, so control characters
// are shown as "?" to keep it one line.
void say(const std::string& text) {
  std::string line = "kestrin: " + text;
  std::replace_if(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, '?');
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

// Runs a signal handler's work; what it throws ends as one line instead of in GLib.
template <class Work>
void guarded(const char* what, Work&& work) noexcept {
  try {
    work();
  } catch (const std::exception& error) {
    try { say(std::string(what) + ": " + error.what()); } catch (...) {}
  } catch (...) {
    try { say(std::string(what) + ": unknown error"); } catch (...) {}
  }
}

// Removes the reserved file of a report that will not be finished, and says so.
void DownloadState::cut_off(const char* how) noexcept {
  const std::string path = std::exchange(reserved, std::string());
  if (path.empty()) return;
  ::unlink(path.c_str());
  guarded("a cut-off download was not reported", [&] {
    say("the report \"" + path + "\" " + how + "; its partial file is removed");
  });
}

WindowRecord* window_of(AppState& state, WebKitWebView* view) {
  if (!view) return nullptr;
  for (auto& [label, record] : state.windows)
    if (record->web_view == view) return record.get();
  return nullptr;
}

void remove_reserved(DownloadState& state) {
  if (state.reserved.empty()) return;
  ::unlink(state.reserved.c_str());
  state.reserved.clear();
}

gboolean on_decide_destination(WebKitDownload* download, const char* suggested, gpointer data) {
  auto* state = static_cast<DownloadState*>(data);
  bool reserved = false;
  guarded("a download was refused", [&] {
    if (!state->address) return;
    Reservation reservation =
        core::reserve_for(state->app, state->label, *state->address, suggested ? suggested : "");
    if (reservation.outcome == ReservationOutcome::failed) {
      say("could not save the report \"" + reservation.path.string() + "\": " + reservation.reason);
    }
    if (reservation.outcome != ReservationOutcome::reserved) return;
    state->reserved = reservation.path.string();
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, state->reserved.c_str());
    reserved = true;
  });
  if (!reserved) webkit_download_cancel(download);
  return TRUE;
}

void on_download_failed(WebKitDownload*, GError* error, gpointer data) {
  auto* state = static_cast<DownloadState*>(data);
  guarded("a failed download was not cleaned up", [&] {
    state->failed = true;
    if (state->reserved.empty() || state->quitting) return;
    // Only the file this shell reserved goes; nothing that existed before is touched.
    const std::string path = state->reserved;
    remove_reserved(*state);
    say("could not save the report \"" + path + "\": " + (error && error->message ? error->message : "failed"));
  });
}

void on_download_finished(WebKitDownload*, gpointer data) {
  auto* state = static_cast<DownloadState*>(data);
  state->finished = true;
  state->done();
  guarded("a finished download was not handled", [&] {
    if (!state->address) return;
    std::optional<std::filesystem::path> written;
    if (!state->failed && !state->reserved.empty()) written = state->reserved;
    core::download_finished(state->app, state->label, *state->address, !state->failed, written);
  });
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  auto* app = static_cast<AppHandle*>(data);
  bool watched = false;
  guarded("a download was refused", [&] {
    WindowRecord* record = window_of(*app->state, webkit_download_get_web_view(download));
    // Windows without a download hook accept no download.
    if (!record || !core::accepts_downloads(*app->state, record->label)) return;
    // The download owns its state; its handlers below go before it does.
    auto* state = gtk::attach_owned(download, "kestrin-download",
                                    std::make_unique<DownloadState>(*app, download, record->label));
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (auto parsed = url::parse(uri ? uri : "")) state->address = std::move(parsed).value();
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), state);
    g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), state);
    g_signal_connect(download, "finished", G_CALLBACK(on_download_finished), state);
    watched = true;
  });
  if (!watched) webkit_download_cancel(download);
}

// Quitting ends every download; a report cut off leaves no partial file under its name.
void on_shutdown(GApplication*, gpointer) {
  const std::vector<DownloadState*> open_downloads = unfinished();
  for (DownloadState* state : open_downloads) {
    guarded("a download was not ended at quit", [&] {
      state->quitting = true;
      state->cut_off("was not finished when the shell quit");
      webkit_download_cancel(state->download);
    });
  }
}

}  // namespace

void watch_downloads(const AppHandle& app) {
  AppState& state = *app.state;
  gtk::connect_owned(state.web_context.get(), "download-started", G_CALLBACK(on_download_started),
                     std::make_unique<AppHandle>(app));
  if (state.application) g_signal_connect(state.application.get(), "shutdown", G_CALLBACK(on_shutdown), nullptr);
}

}  // namespace kestrin::framework
