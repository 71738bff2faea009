// Downloads on WebKitGTK: the downloads' announcer's (the web context on WebKitGTK 4.1, the
// network session on 6.0) and each download's signals become the core's
// download events (core/downloads/downloads.hpp), and the core's answers are carried out here: the
// destination set, or the download cancelled. Every signal handler is an entry from C, guarded.
#include "framework/backends/gtk/webkit_downloads.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "framework/core/downloads/downloads.hpp"
#include "framework/backends/linux/c_entry.hpp"
#include "framework/backends/gtk/gtk_backend.hpp"

namespace kestrin::framework {
namespace {

// The core's name for one WebKit download. Owned by the download: when WebKit lets go of it,
// the core hears so.
struct DownloadLink {
  AppHandle app;
  core::DownloadId id = 0;

  DownloadLink(AppHandle owner, core::DownloadId download) : app(std::move(owner)), id(download) {}
  // WebKit lets go of a download without failing or finishing it when its network process dies.
  ~DownloadLink() {
    gtk::guarded("letting go of a download", [&] { report::download_dropped(app, id); });
  }
  DownloadLink(const DownloadLink&) = delete;
  DownloadLink& operator=(const DownloadLink&) = delete;
};

std::optional<std::string> window_of(const AppHandle& app, WebKitWebView* view) {
  if (!view) return std::nullopt;
  for (WindowRecord* record : all_records(app))
    if (record->alive() && record->web_view == view) return record->label;
  return std::nullopt;
}

gboolean on_decide_destination(WebKitDownload* download, const char* suggested, gpointer data) {
  auto* link = static_cast<DownloadLink*>(data);
  const bool placed = gtk::guarded("deciding a download's destination", false, [&] {
    auto destination = report::download_destination(link->app, link->id, suggested ? suggested : "");
    if (!destination) return false;
    // The file is the one reserved for this download, created empty a moment ago.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, destination->c_str());
    return true;
  });
  if (!placed) webkit_download_cancel(download);
  return TRUE;
}

void on_download_failed(WebKitDownload*, GError* error, gpointer data) {
  auto* link = static_cast<DownloadLink*>(data);
  gtk::guarded("cleaning up after a failed download", [&] {
    report::download_failed(link->app, link->id, error && error->message ? error->message : "");
  });
}

void on_download_finished(WebKitDownload*, gpointer data) {
  auto* link = static_cast<DownloadLink*>(data);
  gtk::guarded("handling a finished download", [&] { report::download_finished(link->app, link->id); });
}

void on_download_started(GObject*, WebKitDownload* download, gpointer data) {
  auto* app = static_cast<AppHandle*>(data);
  const bool watched = gtk::guarded("taking a download", false, [&] {
    // Downloads from views that are no window's are no window's hook's to take.
    auto label = window_of(*app, webkit_download_get_web_view(download));
    if (!label) return false;
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    // Made first, so that once the core has the download nothing can fail before the download
    // owns its link (no download of the core's without one).
    auto owned = std::make_unique<DownloadLink>(*app, core::DownloadId{0});
    // The core keeps the cancel only while the download is its own: until it finishes or WebKit
    // lets go of it (the link's end), so the download is alive whenever the cancel runs.
    auto id = report::download_started(*app, *label, uri ? uri : "", [download] { webkit_download_cancel(download); });
    if (!id) return false;
    owned->id = *id;
    auto* link = gtk::attach_owned(download, "kestrin-download", std::move(owned));
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), link);
    g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), link);
    g_signal_connect(download, "finished", G_CALLBACK(on_download_finished), link);
    return true;
  });
  if (!watched) webkit_download_cancel(download);
}

void on_shutdown(GApplication*, gpointer data) {
  auto* app = static_cast<AppHandle*>(data);
  gtk::guarded("ending the downloads at quit", [&] { report::end_downloads(*app); });
}

}  // namespace

void watch_downloads(const AppHandle& app, gpointer announcer) {
  gtk::GtkBackend& state = gtk::backend_of(app);
  gtk::connect_owned(announcer, "download-started", G_CALLBACK(on_download_started),
                     std::make_unique<AppHandle>(app));
  if (state.application)
    gtk::connect_owned(state.application.get(), "shutdown", G_CALLBACK(on_shutdown), std::make_unique<AppHandle>(app));
}

}  // namespace kestrin::framework
