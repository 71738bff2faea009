// The "oauth" service: the loopback sign-in relay. On a page's request it listens on a port of
// 127.0.0.1, receives the browser when the identity provider sends it back there, and hands the
// address the browser arrived with to the pages as an event:
//   "oauth://url"          payload: the captured address, exactly as it arrived
//   "oauth://invalid-url"  payload: the URL parser's error text for it
//
// Threads: start and cancel may be called from any thread (the page-call bridge runs them on the
// main thread) and never wait for a listener. Each started listener has a thread of its own that
// serves one connection at a time and calls the sink from there.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace kestrin::oauth {

// Sends an event to every page that listens for it. Called on a listener's thread; it must not
// throw (the framework's sink drops failed sends).
using EventSink = std::function<void(const std::string& event, const std::string& payload)>;

// Starts a listener and answers its port. `config` is null or an object with the optional members
// "ports" (port numbers tried in order; absent: the system picks), "response" (the page served in
// page mode) and "redirect_uri" (redirect mode); `service_response` is the service settings' text
// for "oauth", used when "response" is absent. On failure no listener is left behind and the
// answer is the error's text: "could not resolve to any addresses" for an empty port list, else
// the system's text for the last bind that failed ("Address already in use (os error 98)").
// Failing to start the listener's thread ends the process with status 101 ("failed to spawn
// thread" on standard error).
Result<std::uint16_t> start(const nlohmann::json& config, const EventSink& sink,
                            const std::optional<std::string>& service_response = std::nullopt);

// Sends the stop marker to 127.0.0.1:port; a relay listener there stops without an event. Answers
// as soon as the marker is written; connection and write failures are the system's text.
Result<void> cancel(std::uint16_t port);

}  // namespace kestrin::oauth
