// Recovery of a window's page on GTK: WebKit's signals become the recovery's events, and what it
// asks is done with WebKit's calls. The shell's page is loaded as WebKit's alternate content for
// the address that failed, so the view's address stays the site's and nothing new reaches the
// navigation guard or the access rules. Its one button posts to a message handler of its own.
#include "framework/backends/gtk/recovery.hpp"

#include <memory>
#include <string>
#include <vector>

#include "framework/backends/gtk/certificate_requests.hpp"
#include "framework/core/recovery/view_recovery.hpp"
#include "framework/backends/gtk/gobject.hpp"
#include "framework/backends/gtk/load_errors.hpp"
#include "framework/backends/gtk/sign_in.hpp"
#include "framework/page/embedded.hpp"
#include "framework/backends/gtk/compat/webkit_compat.hpp"

namespace kestrin::framework {
namespace {

constexpr const char* retry_handler = "kestrinRetry";

// The run's group and its watch of the network, held by its web context: the network monitor
// is GIO's, for the whole process.
struct NetworkWatch {
  explicit NetworkWatch(Backend& timers) : group(std::make_shared<RecoveryGroup>(timers)) {}
  std::shared_ptr<RecoveryGroup> group;
  gtk::SignalConnection connection;
};

struct GtkRecovery final : RecoveryView {
  WebKitWebView* view = nullptr;  // owns this record
  std::shared_ptr<RecoveryGroup> group;
  // Dropped when the view is destroyed, with its wake-up: the backend that keeps the timers
  // outlives the widgets, not every last reference to a view.
  std::unique_ptr<ViewRecovery> recovery;
  // Last, so they go first: no handler runs on a record being torn down.
  std::vector<gtk::SignalConnection> connections;

  void load(const std::string& address) override { webkit_web_view_load_uri(view, address.c_str()); }
  void show_shell_page(const std::string& html, const std::string& address) override {
    webkit_web_view_load_alternate_html(view, html.c_str(), address.c_str(), nullptr);
  }
  void reload() override {
    // With nothing committed yet (the first load still hanging) WebKit's reload sends nothing:
    // a fresh load of the address does.
    if (!webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view))) {
      if (const char* uri = webkit_web_view_get_uri(view); uri && *uri) {
        webkit_web_view_load_uri(view, uri);
        return;
      }
    }
    webkit_web_view_reload(view);
  }
};

GtkRecovery* recovery_of(WebKitWebView* view) {
  return static_cast<GtkRecovery*>(g_object_get_data(G_OBJECT(view), "kestrin-recovery"));
}

ViewRecovery* machine_of(gpointer data) { return static_cast<GtkRecovery*>(data)->recovery.get(); }

gboolean on_view_load_failed(WebKitWebView* view, WebKitLoadEvent, const char* failing_uri, GError* error, gpointer data) {
  LoadFailure failure = read_load_error(error);
  failure.address = failing_uri ? failing_uri : "";
  failure.detail = error && error->message ? error->message : "";
  if (failure.end != LoadEnd::diverted && refused_for_certificate(view, failing_uri, error)) {
    failure.end = LoadEnd::failed;
    failure.problem = Problem::certificate_required;
  }
  if (ViewRecovery* rec = machine_of(data)) on_load_failed(*rec, failure);
  // Handled, whatever it was: WebKit's own error page would only cover what the view shows.
  return TRUE;
}

gboolean on_tls_errors(WebKitWebView*, const char* failing_uri, GTlsCertificate*, GTlsCertificateFlags flags,
                       gpointer data) {
  if (ViewRecovery* rec = machine_of(data)) on_certificate_error(*rec, failing_uri ? failing_uri : "", std::uint32_t(flags));
  return TRUE;
}

// The network's proxy answered 407 and no sign-in was given (the user cancelled its prompt): the
// proxy's page is no answer of the site.
bool proxy_refused(WebKitWebView* view) {
  WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
  WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
  return response && webkit_uri_response_get_status_code(response) == 407;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  ViewRecovery* rec = machine_of(data);
  if (!rec) return;
  switch (event) {
    case WEBKIT_LOAD_STARTED: on_load_event(*rec, LoadEvent::started); break;
    case WEBKIT_LOAD_COMMITTED:
      if (rec->drawing == ViewRecovery::Drawing::none && proxy_refused(view)) {
        const char* uri = webkit_web_view_get_uri(view);
        LoadFailure failure;
        failure.problem = Problem::proxy_sign_in;
        failure.address = uri ? uri : "";
        failure.detail = "407 Proxy Authentication Required";
        on_load_failed(*rec, failure);
        break;
      }
      on_load_event(*rec, LoadEvent::committed);
      break;
    case WEBKIT_LOAD_FINISHED: on_load_event(*rec, LoadEvent::finished); break;
    default: break;
  }
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  ProcessEnd end = reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API       ? ProcessEnd::ended_by_shell
                   : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? ProcessEnd::exceeded_memory
                                                                        : ProcessEnd::crashed;
  const char* uri = webkit_web_view_get_uri(view);
  if (ViewRecovery* rec = machine_of(data)) on_web_process_ended(*rec, end, uri ? uri : "");
}

// The message itself (a WebKitJavascriptResult on WebKitGTK 4.1, a JSCValue on 6.0) says no more.
void on_retry_message(WebKitUserContentManager*, gpointer, gpointer data) {
  if (ViewRecovery* rec = machine_of(data)) {
    if (showing_shell_page(*rec)) note_user_asked_again(static_cast<GtkRecovery*>(data)->view);
    on_retry_pressed(*rec);
  }
}

void on_view_destroyed(GtkWidget*, gpointer data) { static_cast<GtkRecovery*>(data)->recovery.reset(); }

void on_network(GNetworkMonitor*, gboolean available, gpointer data) {
  on_network_changed(*static_cast<NetworkWatch*>(data)->group, available);
}

std::shared_ptr<RecoveryGroup> group_of(const AppHandle& app) {
  GObject* context = G_OBJECT(gtk::backend_of(app).web_context.get());
  if (auto* watch = static_cast<NetworkWatch*>(g_object_get_data(context, "kestrin-network-watch"))) {
    return watch->group;
  }
  auto* watch = gtk::attach_owned(context, "kestrin-network-watch", std::make_unique<NetworkWatch>(report::backend_of(app)));
  watch->group->page_template = embedded_recovery_page();
  GNetworkMonitor* monitor = g_network_monitor_get_default();
  watch->connection =
      gtk::SignalConnection(monitor, g_signal_connect(monitor, "network-changed", G_CALLBACK(on_network), watch));
  return watch->group;
}

}  // namespace

void watch_recovery(const AppHandle& app, WindowRecord& record) {
  WebKitWebView* view = record.web_view;
  auto* rec = gtk::attach_owned(view, "kestrin-recovery", std::make_unique<GtkRecovery>());
  rec->view = view;
  rec->group = group_of(app);
  rec->recovery = std::make_unique<ViewRecovery>(*rec->group, *rec);
  auto connect = [rec](gpointer sender, const std::string& signal, GCallback handler) {
    rec->connections.emplace_back(sender, g_signal_connect(sender, signal.c_str(), handler, rec));
  };
  connect(view, "load-failed", G_CALLBACK(on_view_load_failed));
  connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_tls_errors));
  connect(view, "load-changed", G_CALLBACK(on_load_changed));
  connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated));
  connect(view, "destroy", G_CALLBACK(on_view_destroyed));
  // The content manager may outlive the view: the connection goes with the record.
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
  gtk::register_message_handler(manager, retry_handler);
  connect(manager, std::string("script-message-received::") + retry_handler, G_CALLBACK(on_retry_message));
}

bool showing_recovery_page(WebKitWebView* view) {
  GtkRecovery* rec = view ? recovery_of(view) : nullptr;
  return rec && rec->recovery && showing_shell_page(*rec->recovery);
}

void reload_page(WebKitWebView* view) {
  note_user_asked_again(view);
  if (GtkRecovery* rec = recovery_of(view); rec && rec->recovery) {
    on_reload(*rec->recovery);
    return;
  }
  webkit_web_view_reload(view);
}

}  // namespace kestrin::framework
