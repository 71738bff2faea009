// A view's policy decisions: WebKit's decision objects read into the core's rules
// (core/view_rules.hpp) and the answer applied.
#include "framework/core/view_rules.hpp"
#include "framework/backends/linux/c_entry.hpp"
#include "framework/backends/gtk/view_parts.hpp"

namespace kestrin::framework {
namespace {

const char* request_uri(WebKitURIRequest* request) {
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  return uri ? uri : "";
}

core::ResponseFacts response_facts(WebKitResponsePolicyDecision* decision) {
  core::ResponseFacts facts;
  facts.main_document = webkit_response_policy_decision_is_main_frame_main_resource(decision);
  facts.view_can_show = webkit_response_policy_decision_is_mime_type_supported(decision);
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
  if (SoupMessageHeaders* headers = response ? webkit_uri_response_get_http_headers(response) : nullptr) {
    if (const char* disposition = soup_message_headers_get_one(headers, "Content-Disposition"))
      facts.content_disposition = disposition;
  }
  return facts;
}

// TRUE when the decision was answered here; FALSE leaves it to WebKit's own handling.
gboolean decide(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  ViewContext* ctx = view_context(view);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
      if (report::navigation_allowed(ctx->app, ctx->label, request_uri(webkit_navigation_action_get_request(action))))
        return FALSE;
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
      auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
      if (report::new_window_allowed(request_uri(webkit_navigation_action_get_request(action)))) return FALSE;
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (report::response_answer(response_facts(response)) != core::ResponseAnswer::download) return FALSE;
      webkit_policy_decision_download(decision);
      return TRUE;
    }
  }
  return FALSE;
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  bool decided = false;
  const gboolean answered = gtk::guarded("deciding a view's policy", TRUE, [&] {
    const gboolean answer = decide(view, decision, type);
    decided = true;
    return answer;
  });
  // What could not be decided is refused: a navigation no guard has passed never loads.
  if (!decided) webkit_policy_decision_ignore(decision);
  return answered;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

}  // namespace

void decide_view_policy(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
}

}  // namespace kestrin::framework
