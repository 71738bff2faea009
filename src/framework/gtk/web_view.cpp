// Web views: the bridge script and message handler, the navigation hooks, new-window requests
// and permission requests.
#include "framework/gtk/app_state.hpp"
#include "framework/gtk/downloads.hpp"
#include "framework/gtk/desktop.hpp"
#include "framework/gtk/embedded.hpp"
#include "framework/gtk/recovery.hpp"
#include "framework/seams.hpp"

namespace kestrin::framework {
namespace {

// The view's label, not its record: the view may outlive the record while its window goes.
struct ViewContext {
  AppHandle app;
  std::string label;
};

ViewContext* view_context(WebKitWebView* view) {
  return static_cast<ViewContext*>(g_object_get_data(G_OBJECT(view), "kestrin-view"));
}

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

bool navigation_allowed(const ViewContext& ctx, const char* uri) {
  auto target = url::parse(uri ? uri : "");
  // Targets that do not parse never load.
  if (!target) return false;
  WebViewRef caller{ctx.app, ctx.label};
  for (const Service& service : ctx.app.state->builder.services) {
    if (service.navigation && !service.navigation(caller, target.value())) return false;
  }
  return true;
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  ViewContext* ctx = view_context(view);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
      WebKitURIRequest* request = webkit_navigation_action_get_request(action);
      if (!navigation_allowed(*ctx, webkit_uri_request_get_uri(request))) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      return FALSE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      // No handler for new windows: nothing opens.
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (!webkit_response_policy_decision_is_main_frame_main_resource(response_decision)) return FALSE;
      WebKitURIResponse* response = webkit_response_policy_decision_get_response(response_decision);
      bool attachment = false;
      if (SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response)) {
        const char* disposition = soup_message_headers_get_one(headers, "Content-Disposition");
        attachment = disposition && g_ascii_strncasecmp(disposition, "attachment", 10) == 0;
      }
      // What the view cannot show, or what is sent as an attachment, becomes a download, which
      // the window's download hook decides.
      if (attachment || !webkit_response_policy_decision_is_mime_type_supported(response_decision)) {
        webkit_policy_decision_download(decision);
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                           WebKitScriptMessageReply* reply, gpointer data) {
  auto* ctx = static_cast<ViewContext*>(data);
  WindowRecord* record = find_record(*ctx->app.state, ctx->label);
  if (record) handle_page_message(ctx->app, *record, value, reply);
  else webkit_script_message_reply_return_error_message(reply, "the window is gone");
  return TRUE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  // A new document: the listeners of the old one are gone with it.
  ViewContext* ctx = view_context(view);
  auto& listeners = ctx->app.state->listeners;
  std::erase_if(listeners, [&](const EventListener& l) { return l.webview_label == ctx->label; });
}

bool own_site(const AppState& state, const char* uri) {
  if (!state.site || !uri) return false;
  auto page = url::parse(uri);
  if (!page) return false;
  return url::same_origin(url::origin(page.value()), url::origin(*state.site));
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  ViewContext* ctx = view_context(view);
  // Dictation needs the microphone; nothing else is granted, and nothing to other sites.
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    bool audio_only = webkit_user_media_permission_is_for_audio_device(media) &&
                      !webkit_user_media_permission_is_for_video_device(media) &&
                      !webkit_user_media_permission_is_for_display_device(media);
    if (audio_only && own_site(*ctx->app.state, webkit_web_view_get_uri(view))) {
      webkit_permission_request_allow(request);
      return TRUE;
    }
  }
  webkit_permission_request_deny(request);
  return TRUE;
}

void on_own_scheme(WebKitURISchemeRequest* request, gpointer) {
  // The shell carries no pages of its own: every path is not found.
  static const char body[] = "not found";
  GInputStream* stream = g_memory_input_stream_new_from_data(body, sizeof body - 1, nullptr);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, sizeof body - 1);
  webkit_uri_scheme_response_set_status(response, 404, "Not Found");
  webkit_uri_scheme_response_set_content_type(response, "text/plain");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void prepare_context(const AppHandle& app) {
  AppState& state = *app.state;
  if (g_object_get_data(G_OBJECT(state.web_context.get()), "kestrin-prepared")) return;
  g_object_set_data(G_OBJECT(state.web_context.get()), "kestrin-prepared", GINT_TO_POINTER(1));
  watch_downloads(app);
  webkit_web_context_register_uri_scheme(state.web_context.get(), own_page_scheme, on_own_scheme,
                                         nullptr, nullptr);
}

}  // namespace

void setup_web_view(const AppHandle& app, WindowRecord& record) {
  AppState& state = *app.state;
  prepare_context(app);
  auto* manager = webkit_user_content_manager_new();
  // The first view's web process is shared by the later ones.
  WebKitWebView* related = nullptr;
  for (auto& [label, other] : state.windows) {
    related = other->web_view;
    break;
  }
  WebKitSettings* settings = webkit_settings_new();
  // Software compositing costs memory and idle CPU here and buys nothing for the site's pages.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_media_stream(settings, TRUE);
  if (mock_capture_devices()) webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
  GtkWidget* view;
  if (related) {
    view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager",
                                   manager, "settings", settings, nullptr));
  } else {
    view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", state.web_context.get(),
                                   "user-content-manager", manager, "settings", settings, nullptr));
  }
  g_object_unref(settings);
  g_object_unref(manager);  // the view holds it
  record.web_view = WEBKIT_WEB_VIEW(view);

  auto* ctx = new ViewContext{app, record.label};
  g_object_set_data_full(G_OBJECT(view), "kestrin-view", ctx,
                         +[](gpointer p) { delete static_cast<ViewContext*>(p); });

  std::string bridge = replace_all(embedded_bridge_script(), "@BRIDGE_KEY@", state.bridge_key);
  auto add_script = [&](const std::string& source) {
    WebKitUserScript* script = webkit_user_script_new(
        source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
        nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
  };
  add_script(bridge);
  for (const Service& service : state.builder.services) {
    for (const std::string& script : service.page_scripts) add_script(script);
  }
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "kestrin", nullptr);
  g_signal_connect(manager, "script-message-with-reply-received::kestrin", G_CALLBACK(on_script_message), ctx);

  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
  handle_script_dialogs(app, record.web_view, record.label);
  watch_recovery(app, record);
  connect_desktop_behaviour(WEBKIT_WEB_VIEW(view));
}

}  // namespace kestrin::framework
