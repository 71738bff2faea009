// The bridge's way in: the page's calls arrive as script messages with a reply on the view's
// content manager, and go to the window's record while it is there.
#include "framework/backends/gtk/view_parts.hpp"

namespace kestrin::framework {
namespace {

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                           WebKitScriptMessageReply* reply, gpointer data) {
  auto* ctx = static_cast<ViewContext*>(data);
  WindowRecord* record = find_record(ctx->app, ctx->label);
  if (record) handle_page_message(ctx->app, *record, value, reply);
  else webkit_script_message_reply_return_error_message(reply, window_gone_reply);
  return TRUE;
}

}  // namespace

void connect_page_calls(ViewContext& ctx, WebKitUserContentManager* manager) {
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "kestrin", nullptr);
  // Held by the view's context: the handler goes with the view, whoever keeps the manager.
  ctx.page_calls = gtk::SignalConnection(
      manager, g_signal_connect(manager, "script-message-with-reply-received::kestrin",
                                G_CALLBACK(on_script_message), &ctx));
}

}  // namespace kestrin::framework
