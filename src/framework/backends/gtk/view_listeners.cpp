// A page's event listeners last as long as its document: a commit of the next one drops them.
#include "framework/backends/gtk/view_parts.hpp"

namespace kestrin::framework {
namespace {

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  // A new document: the listeners of the old one are gone with it.
  ViewContext* ctx = view_context(view);
  report::new_document(ctx->app, ctx->label);
}

}  // namespace

void drop_listeners_on_commit(WebKitWebView* view) {
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

}  // namespace kestrin::framework
