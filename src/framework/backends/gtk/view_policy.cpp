// A view's policy decisions: each navigation asks the services' guards, new windows never open,
// and a main document the view cannot show, or one sent as an attachment, becomes a download.
#include "framework/backends/gtk/view_parts.hpp"

namespace kestrin::framework {
namespace {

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

}  // namespace

void decide_view_policy(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
}

}  // namespace kestrin::framework
