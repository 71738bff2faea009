// The shell's scheme: it carries no pages of its own, so every address on it is not found.
#include <string>

#include "framework/access/access.hpp"
#include "framework/backends/gtk/gobject.hpp"
#include "framework/backends/gtk/view_parts.hpp"

namespace kestrin::framework {
namespace {

void on_shell_scheme(WebKitURISchemeRequest* request, gpointer) {
  static const char body[] = "not found";
  constexpr gsize body_size = sizeof body - 1;
  auto stream = gtk::adopt(g_memory_input_stream_new_from_data(body, body_size, nullptr));
  auto response = gtk::adopt(webkit_uri_scheme_response_new(stream.get(), body_size));
  webkit_uri_scheme_response_set_status(response.get(), 404, "Not Found");
  webkit_uri_scheme_response_set_content_type(response.get(), "text/plain");
  gtk::MessageHeadersPtr headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
  soup_message_headers_append(headers.get(), "Access-Control-Allow-Origin", "*");
  // The response takes the headers over.
  webkit_uri_scheme_response_set_http_headers(response.get(), headers.release());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_shell_scheme(WebKitWebContext* context) {
  const std::string scheme(access::shell_page_scheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_shell_scheme, nullptr, nullptr);
}

}  // namespace kestrin::framework
