// The bytes the relay answers a browser with: the page that calls the listener back with the
// browser's whole address (page mode), or the redirect on to the site (redirect mode).
// Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrin::oauth {

// The one-line script that asks http://<host>:<port>/cb for the page's own address, sent in the
// "Full-Url" header. `localhost` picks the host name "localhost" instead of "127.0.0.1", so the
// call stays on the origin the browser used (a cross-origin call with that header would need a
// preflight the listener does not answer).
std::string callback_script(bool localhost, std::uint16_t port);

// The page: the built-in one when `response` is absent, else `response` with the script put
// into its head (after each "<head>", else as a head before each "<body>", else in front).
std::string page_body(const std::optional<std::string>& response, std::string_view script);

// "HTTP/1.1 200 OK" with Content-Length and nothing else, then the body.
std::string page_answer(std::string_view body);

// "HTTP/1.1 302 Found" to `redirect_uri`, with an empty body.
std::string redirect_answer(std::string_view redirect_uri);

}  // namespace kestrin::oauth
