// A view's permission requests: dictation needs the microphone, so audio capture is granted to
// the site's own pages; everything else, and anything for other sites, is denied.
#include "framework/backends/gtk/view_parts.hpp"

namespace kestrin::framework {
namespace {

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

}  // namespace

void answer_permission_requests(WebKitWebView* view) {
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
}

}  // namespace kestrin::framework
