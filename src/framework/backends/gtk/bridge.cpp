// The WebKit side of the page-call bridge: the message the bridge script posted is read whole
// (NUL bytes included) and handed to the core, which settles it; its answer text goes back as
// the message's reply. The bridge script's request for its page's events is kept, reply and all,
// until the core answers it with their text.
#include <memory>

#include "framework/core/backend/backend_events.hpp"
#include "framework/backends/linux/c_entry.hpp"
#include "framework/backends/gtk/gtk_backend.hpp"

namespace kestrin::framework {
namespace {

void reply_text(JSCContext* js, WebKitScriptMessageReply* reply, const std::string& text) {
  auto value = gtk::adopt(jsc_value_new_string(js, text.c_str()));
  webkit_script_message_reply_return_value(reply, value.get());
}

using BytesPtr = gtk::Handle<GBytes, g_bytes_unref>;

// The posted text, whole (NUL bytes included); empty when the page posted something else.
std::string_view posted_text(JSCValue* message, BytesPtr& bytes) {
  if (!message || !jsc_value_is_string(message)) return {};
  bytes.reset(jsc_value_to_string_as_bytes(message));
  gsize size = 0;
  const auto* data = static_cast<const char*>(bytes ? g_bytes_get_data(bytes.get(), &size) : nullptr);
  return data ? std::string_view(data, size) : std::string_view();
}

// The answer to the page's request for its events: their JSON text, as a string value, so that
// nothing of it is ever run as code.
std::function<void(std::string)> events_answer(JSCContext* js, WebKitScriptMessageReply* reply) {
  std::shared_ptr<WebKitScriptMessageReply> kept(webkit_script_message_reply_ref(reply),
                                                  webkit_script_message_reply_unref);
  return [js = gtk::ref(js), kept](std::string text) {
    auto value = gtk::adopt(jsc_value_new_string(js.get(), text.c_str()));
    webkit_script_message_reply_return_value(kept.get(), value.get());
  };
}

}  // namespace

void handle_page_message(const AppHandle& app, WindowRecord& record, JSCValue* message,
                         WebKitScriptMessageReply* reply) {
  // A dropped call's reply is let go here, unanswered: kept, each would hold memory for the rest
  // of the run (WebKit then settles the page's promise with undefined, never with an answer).
  JSCContext* js = message ? jsc_value_get_context(message) : nullptr;
  if (!js) return;
  gtk::guarded("a page call", [&] {
    BytesPtr bytes;
    const std::string_view posted = posted_text(message, bytes);
    if (report::is_events_request(app, posted)) {
      if (!report::wait_for_events(app, record.label, events_answer(js, reply)))
        webkit_script_message_reply_return_error_message(reply, window_gone_reply);
      return;
    }
    const char* page_uri = webkit_web_view_get_uri(record.web_view);
    if (auto text = report::page_message(app, record.label, page_uri ? page_uri : "", posted))
      reply_text(js, reply, *text);
  });
}

}  // namespace kestrin::framework
