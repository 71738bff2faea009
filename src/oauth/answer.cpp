#include "oauth/answer.hpp"

namespace kestrin::oauth {
namespace {

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t found; (found = text.find(from, at)) != std::string_view::npos;
       at = found + from.size()) {
    out.append(text.substr(at, found - at)).append(to);
  }
  out.append(text.substr(at));
  return out;
}

}  // namespace

std::string callback_script(bool localhost, std::uint16_t port) {
  std::string host = localhost ? "localhost" : "127.0.0.1";
  return "<script>fetch(\"http://" + host + ":" + std::to_string(port) +
         "/cb\",{headers:{\"Full-Url\":window.location.href}})</script>";
}

std::string page_body(const std::optional<std::string>& response, std::string_view script) {
  const std::string head = "<head>" + std::string(script);
  if (!response) return "<html>" + head + "</head><body>Please return to the app.</body></html>";
  if (response->find("<head>") != std::string::npos) return replace_all(*response, "<head>", head);
  if (response->find("<body>") != std::string::npos) {
    return replace_all(*response, "<body>", head + "</head><body>");
  }
  return head + "</head>" + *response;
}

std::string page_answer(std::string_view body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
         std::string(body);
}

std::string redirect_answer(std::string_view redirect_uri) {
  return "HTTP/1.1 302 Found\r\nLocation: " + std::string(redirect_uri) +
         "\r\nContent-Length: 0\r\n\r\n";
}

}  // namespace kestrin::oauth
