// Recovery of a window's page on GTK. The shell's page is loaded as WebKit's alternate content
// for the address that failed, so the view's address stays the site's and nothing new reaches
// the navigation guard or the access rules. Its one button posts to a message handler of its
// own, which does nothing but load that address again, and only while the shell's page shows.
#include "framework/backends/gtk/recovery.hpp"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "framework/page/embedded.hpp"
#include "framework/backends/gtk/gobject.hpp"
#include "framework/core/recovery/recovery_page.hpp"
#include "framework/core/recovery/recovery_schedule.hpp"

namespace kestrin::framework {
namespace {

constexpr const char* retry_handler = "kestrinRetry";

struct ViewRecovery {
  AppHandle app;
  WebKitWebView* view = nullptr;  // owns this record
  Recovery schedule;
  std::string failed_address;     // what the shell's page stands for
  bool alternate_requested = false;  // the next load to start is the shell's page
  bool loading_alternate = false;    // the load under way is the shell's page
  bool shell_page = false;           // the shell's page is what the view shows
  bool waiting_for_user = false;     // reloading stopped after repeated crashes
  guint timer = 0;
  // Last, so they go first: no handler runs on a record being torn down.
  std::vector<gtk::SignalConnection> connections;

  ViewRecovery() = default;
  ViewRecovery(const ViewRecovery&) = delete;
  ViewRecovery& operator=(const ViewRecovery&) = delete;
  ~ViewRecovery() { stop_timer(); }

  void stop_timer() {
    if (timer) g_source_remove(timer);
    timer = 0;
  }
};

ViewRecovery* recovery_of(WebKitWebView* view) {
  return static_cast<ViewRecovery*>(g_object_get_data(G_OBJECT(view), "kestrin-recovery"));
}

void load_again(ViewRecovery& rec) {
  rec.stop_timer();
  rec.waiting_for_user = false;
  rec.alternate_requested = false;
  if (rec.failed_address.empty()) return;
  webkit_web_view_load_uri(rec.view, rec.failed_address.c_str());
}

gboolean on_retry_due(gpointer data) {
  auto* rec = static_cast<ViewRecovery*>(data);
  rec->timer = 0;
  if (rec->shell_page && !rec->waiting_for_user) load_again(*rec);
  return G_SOURCE_REMOVE;
}

// Arms the timer for the attempt the schedule plans, replacing one already armed.
void arm_timer(ViewRecovery& rec) {
  rec.stop_timer();
  auto wait = time_to_retry(rec.schedule);
  if (!wait) return;
  rec.timer = g_timeout_add(guint(wait->count()), on_retry_due, &rec);
}

void show_page(ViewRecovery& rec, const RecoveryPage& page) {
  rec.failed_address = page.address;
  std::string html = render_recovery_page(embedded_recovery_page(), page);
  rec.alternate_requested = true;
  webkit_web_view_load_alternate_html(rec.view, html.c_str(), page.address.c_str(), nullptr);
}

// Errors that are not failures of the site: a load replaced by another, a navigation the guard
// refused or a response turned into a download, content a plug-in takes over.
bool not_a_failure(const GError* error) {
  return g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
         g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) ||
         g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
         g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD) ||
         error->domain == WEBKIT_DOWNLOAD_ERROR;
}

Problem problem_of(const GError* error) {
  if (error->domain == G_RESOLVER_ERROR) return Problem::name_not_found;
  if (error->domain == G_TLS_ERROR) return Problem::not_private;
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CONNECTION_REFUSED: return Problem::connection_refused;
      case G_IO_ERROR_HOST_NOT_FOUND: return Problem::name_not_found;
      case G_IO_ERROR_TIMED_OUT: return Problem::timed_out;
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_NETWORK_UNREACHABLE: return Problem::offline;
      case G_IO_ERROR_CONNECTION_CLOSED:
      case G_IO_ERROR_PARTIAL_INPUT:  // the server hung up before its answer was complete
      case G_IO_ERROR_NOT_CONNECTED: return Problem::connection_lost;
      default: return Problem::other;
    }
  }
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_TRANSPORT)) return Problem::connection_lost;
  return Problem::other;
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, const char* failing_uri, GError* error, gpointer data) {
  auto* rec = static_cast<ViewRecovery*>(data);
  if (not_a_failure(error)) {
    // An attempt that the site answered with a download, or that led where the guard refused:
    // the site is there, and trying again by itself would only do the same again. (A cancelled
    // attempt was replaced by another load, whose outcome plans what follows.)
    if (rec->shell_page &&
        g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
      note_success(rec->schedule);
      rec->stop_timer();
    }
    // Handled: WebKit's own error page would show a cancelled attempt's "Operation was
    // cancelled" over what the view shows, the shell's page included.
    return TRUE;
  }
  // The shell's own page failing to show would only be shown again.
  if (rec->loading_alternate) return TRUE;
  note_failure(rec->schedule);
  RecoveryPage page;
  page.problem = problem_of(error);
  page.address = failing_uri ? failing_uri : "";
  page.detail = error->message ? error->message : "";
  show_page(*rec, page);
  arm_timer(*rec);
  return TRUE;
}

// A certificate that cannot be trusted is never given an exception: the page says so, and the
// next attempts ask again with the same rules.
gboolean on_tls_errors(WebKitWebView*, const char* failing_uri, GTlsCertificate*, GTlsCertificateFlags flags,
                       gpointer data) {
  auto* rec = static_cast<ViewRecovery*>(data);
  note_failure(rec->schedule);
  RecoveryPage page;
  page.problem = Problem::not_private;
  page.address = failing_uri ? failing_uri : "";
  page.certificate = std::uint32_t(flags);
  show_page(*rec, page);
  arm_timer(*rec);
  return TRUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* rec = static_cast<ViewRecovery*>(data);
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      rec->loading_alternate = rec->alternate_requested;
      rec->alternate_requested = false;
      // An attempt is under way: its outcome plans the next one.
      if (!rec->loading_alternate) rec->stop_timer();
      break;
    case WEBKIT_LOAD_COMMITTED:
      rec->shell_page = rec->loading_alternate;
      if (!rec->shell_page) {
        // The site answered (an HTTP error page included: that is the site's own answer).
        note_success(rec->schedule);
        rec->waiting_for_user = false;
        rec->failed_address.clear();
        rec->stop_timer();
      }
      break;
    default:
      break;
  }
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* rec = static_cast<ViewRecovery*>(data);
  // Only the shell may end a web process on purpose, and it never does.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  const char* uri = webkit_web_view_get_uri(view);
  std::string address = rec->shell_page && !rec->failed_address.empty() ? rec->failed_address : (uri ? uri : "");
  if (address.empty()) return;
  rec->shell_page = false;
  rec->loading_alternate = false;
  if (note_crash(rec->schedule) == CrashAnswer::reload) {
    rec->failed_address = address;
    load_again(*rec);
    return;
  }
  rec->stop_timer();
  rec->schedule.retry_at.reset();
  rec->waiting_for_user = true;
  RecoveryPage page;
  page.problem = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? Problem::out_of_memory : Problem::crashed;
  page.address = address;
  show_page(*rec, page);
}

// The user asks for the page again. After repeated crashes every window lost its page to the
// same web process, and one Reload brings them all back.
void user_retry(ViewRecovery& rec) {
  if (!rec.waiting_for_user) {
    load_again(rec);
    return;
  }
  for (auto& [label, record] : rec.app.state->windows) {
    ViewRecovery* other = record->web_view ? recovery_of(record->web_view) : nullptr;
    if (other && other != &rec && other->waiting_for_user) load_again(*other);
  }
  load_again(rec);
}

void on_retry_message(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer data) {
  auto* rec = static_cast<ViewRecovery*>(data);
  // Site pages in this view can post here too; with no shell page showing it means nothing.
  if (!rec->shell_page) return;
  user_retry(*rec);
}

// The run's watch of the network, held by its web context.
struct NetworkWatch {
  std::weak_ptr<AppState> app;  // the application owns the context, not the other way round
  gtk::SignalConnection connection;
};

void on_network_changed(GNetworkMonitor*, gboolean available, gpointer data) {
  if (!available) return;
  std::shared_ptr<AppState> state = static_cast<NetworkWatch*>(data)->app.lock();
  if (!state) return;
  for (auto& [label, record] : state->windows) {
    if (!record->web_view) continue;
    ViewRecovery* rec = recovery_of(record->web_view);
    if (!rec || !rec->shell_page || rec->waiting_for_user) continue;
    if (note_network_returned(rec->schedule)) load_again(*rec);
  }
}

// One watch for the run: the network monitor is GIO's, for the whole process.
void watch_network(const AppHandle& app) {
  GObject* context = G_OBJECT(app.state->web_context.get());
  if (g_object_get_data(context, "kestrin-network-watch")) return;
  auto* watch = gtk::attach_owned(context, "kestrin-network-watch", std::make_unique<NetworkWatch>());
  watch->app = app.state;
  GNetworkMonitor* monitor = g_network_monitor_get_default();
  watch->connection = gtk::SignalConnection(
      monitor, g_signal_connect(monitor, "network-changed", G_CALLBACK(on_network_changed), watch));
}

}  // namespace

void watch_recovery(const AppHandle& app, WindowRecord& record) {
  WebKitWebView* view = record.web_view;
  auto* rec = gtk::attach_owned(view, "kestrin-recovery", std::make_unique<ViewRecovery>());
  rec->app = app;
  rec->view = view;
  auto connect = [rec](gpointer sender, const std::string& signal, GCallback handler) {
    rec->connections.emplace_back(sender, g_signal_connect(sender, signal.c_str(), handler, rec));
  };
  connect(view, "load-failed", G_CALLBACK(on_load_failed));
  connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_tls_errors));
  connect(view, "load-changed", G_CALLBACK(on_load_changed));
  connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated));
  // The content manager may outlive the view: the connection goes with the record.
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
  webkit_user_content_manager_register_script_message_handler(manager, retry_handler);
  connect(manager, std::string("script-message-received::") + retry_handler, G_CALLBACK(on_retry_message));
  watch_network(app);
}

bool showing_recovery_page(WebKitWebView* view) {
  ViewRecovery* rec = view ? recovery_of(view) : nullptr;
  return rec && rec->shell_page;
}

void reload_page(WebKitWebView* view) {
  ViewRecovery* rec = recovery_of(view);
  if (rec && rec->shell_page) {
    user_retry(*rec);
    return;
  }
  webkit_web_view_reload(view);
}

}  // namespace kestrin::framework
