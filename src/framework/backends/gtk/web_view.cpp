// A window's web view: made with its settings and content manager, the bridge and the services'
// page scripts added, and its parts (view_parts.hpp) connected.
#include <memory>
#include <string>

#include "framework/backends/gtk/certificate_requests.hpp"
#include "framework/backends/gtk/desktop.hpp"
#include "framework/backends/gtk/gobject.hpp"
#include "framework/backends/gtk/gtk_backend.hpp"
#include "framework/backends/gtk/recovery.hpp"
#include "framework/backends/gtk/sign_in.hpp"
#include "framework/backends/gtk/view_parts.hpp"

namespace kestrin::framework {
namespace {

constexpr const char* context_key = "kestrin-view";

gtk::GObjectPtr<WebKitSettings> view_settings(const BuilderOptions& options) {
  auto settings = gtk::adopt(webkit_settings_new());
  // Software compositing costs memory and idle CPU here and buys nothing for the site's pages.
  webkit_settings_set_hardware_acceleration_policy(settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_media_stream(settings.get(), TRUE);
  if (options.mock_capture_devices) webkit_settings_set_enable_mock_capture_devices(settings.get(), TRUE);
  return settings;
}

void add_script(WebKitUserContentManager* manager, const std::string& source) {
  gtk::UserScriptPtr script(webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                                   nullptr));
  webkit_user_content_manager_add_script(manager, script.get());
}

}  // namespace

ViewContext* view_context(WebKitWebView* view) {
  return static_cast<ViewContext*>(g_object_get_data(G_OBJECT(view), context_key));
}

void setup_web_view(const AppHandle& app, WindowRecord& record) {
  gtk::GtkBackend& backend = gtk::backend_of(app);
  prepare_web_context(app);
  auto manager = gtk::adopt(webkit_user_content_manager_new());
  // The first view's web process is shared by the later ones.
  WebKitWebView* related = nullptr;
  for (WindowRecord* other : all_records(app)) {
    if (!other->alive()) continue;
    related = other->web_view;
    break;
  }
  auto settings = view_settings(backend.options.stand_ins);
  GtkWidget* view;
  if (related) {
    view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager",
                                   manager.get(), "settings", settings.get(), nullptr));
  } else {
#if KESTRIN_GTK4
    // A related view shares the first one's web context and network session as well.
    view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", backend.web_context.get(), "network-session",
                                   backend.network_session.get(), "user-content-manager", manager.get(),
                                   "settings", settings.get(), nullptr));
#else
    view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", backend.web_context.get(),
                                   "user-content-manager", manager.get(), "settings", settings.get(), nullptr));
#endif
  }
  record.web_view = WEBKIT_WEB_VIEW(view);

  auto* ctx = gtk::attach_owned(view, context_key, std::make_unique<ViewContext>(ViewContext{app, record.label, {}}));

  for (const std::string& script : report::page_scripts(app)) add_script(manager.get(), script);
  connect_page_calls(*ctx, manager.get());

  decide_view_policy(record.web_view);
  drop_listeners_on_commit(record.web_view);
  answer_permission_requests(record.web_view);
  handle_script_dialogs(app, record.web_view, record.label);
  answer_certificate_requests(app, record);  // before the recovery, which takes every failure
  watch_recovery(app, record);
  handle_sign_in_requests(app, record);
  connect_desktop_behaviour(record.web_view, backend);
}

}  // namespace kestrin::framework
