#include "oauth/listener.hpp"

#include <array>

#include "base/utf8.hpp"
#include "oauth/answer.hpp"
#include "oauth/request_head.hpp"
#include "url/url.hpp"

namespace kestrin::oauth {

namespace {
ConnectionEnd stop_without_capture() { return {.stop = true, .captured = std::nullopt}; }
}  // namespace

ConnectionEnd handle_request(const UniqueFd& connection, std::string_view bytes,
                             std::uint16_t port, const RelaySettings& settings) {
  if (bytes.substr(0, kStopMarker.size()) == stop_marker()) return stop_without_capture();

  RequestHead head = parse_request_head(bytes);
  if (!head.parsed()) return {};  // closed without an answer
  if (head.target == "/exit") return stop_without_capture();

  if (settings.redirect_uri) {
    if (!write_all(connection, redirect_answer(*settings.redirect_uri))) return {};
    // Whatever host name the browser used, the address names the listener's own.
    return {.stop = true,
            .captured = "http://127.0.0.1:" + std::to_string(port) + std::string(head.target)};
  }

  bool localhost = false;
  for (const HeaderLine& header : head.headers()) {
    if (header.name == "Host") localhost = header.value.starts_with("localhost");
    if (header.name == "Full-Url") return {.stop = true, .captured = utf8_lossy(header.value)};
  }
  // A failed write leaves the browser without its page; the listener stays for another try.
  (void)write_all(connection, page_answer(page_body(settings.response,
                                                    callback_script(localhost, port))));
  return {};
}

void send_capture(const std::string& captured, const EventSink& sink) {
  if (captured.empty()) return;
  auto parsed = url::parse(captured);
  if (parsed) {
    sink("oauth://url", captured);
  } else {
    sink("oauth://invalid-url", std::string(parsed.error().text()));
  }
}

void serve(Listener listener) {
  std::optional<std::string> captured;
  for (;;) {
    auto connection = accept_connection(listener.socket);
    if (!connection) continue;  // a failed accept is dropped; the next one may work
    // Without the limit an idle connection would block the one read below indefinitely; if it
    // cannot be set the connection is served anyway.
    (void)set_io_time_limit(*connection, kConnectionTimeLimit);

    std::array<char, kReadSize> buffer{};
    auto count = read_once(*connection, buffer);
    std::string_view bytes(buffer.data(), count ? *count : 0);

    ConnectionEnd end = handle_request(*connection, bytes, listener.port, listener.settings);
    if (end.stop) {
      captured = std::move(end.captured);
      break;
    }
  }
  listener.socket.reset();
  if (captured) send_capture(*captured, listener.sink);
}

}  // namespace kestrin::oauth
