// A view's permission requests: WebKit's request read into the core's rule
// (core/view_rules.hpp) and answered.
#include "framework/core/view_rules.hpp"
#include "framework/backends/linux/c_entry.hpp"
#include "framework/backends/gtk/view_parts.hpp"

namespace kestrin::framework {
namespace {

core::PermissionRequest permission_request(WebKitWebView* view, WebKitPermissionRequest* request) {
  core::PermissionRequest facts;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    facts.kind = core::PermissionRequest::Kind::capture;
    facts.audio = webkit_user_media_permission_is_for_audio_device(media);
    facts.video = webkit_user_media_permission_is_for_video_device(media);
    facts.display = webkit_user_media_permission_is_for_display_device(media);
  }
  const char* uri = webkit_web_view_get_uri(view);
  facts.page_uri = uri ? uri : "";
  return facts;
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  ViewContext* ctx = view_context(view);
  // What cannot be decided is denied.
  const bool granted = gtk::guarded("answering a permission request", false, [&] {
    return report::permission_granted(ctx->app, permission_request(view, request));
  });
  if (granted)
    webkit_permission_request_allow(request);
  else
    webkit_permission_request_deny(request);
  return TRUE;
}

}  // namespace

void answer_permission_requests(WebKitWebView* view) {
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
}

}  // namespace kestrin::framework
