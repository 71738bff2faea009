// A started listener and the loop its thread runs: accept one connection at a time, read once,
// answer or capture, until a capture, a request for "/exit" or the stop marker ends it.
// serve() runs on the listener's own thread; the rest is for it and for tests.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "oauth/oauth.hpp"
#include "oauth/settings.hpp"
#include "oauth/socket.hpp"

namespace kestrin::oauth {

// Four bytes no HTTP request can begin with (and not all zero, which is what a failed read
// leaves behind).
inline constexpr std::array<char, 4> kStopMarker = {'\xFF', '\x00', '\xFF', '\x00'};
inline constexpr std::string_view stop_marker() { return {kStopMarker.data(), kStopMarker.size()}; }

// The one read a connection gets.
inline constexpr std::size_t kReadSize = 4048;

// How long an accepted connection may keep the listener waiting for its request (and for a
// write). Browsers preconnect to addresses they expect to visit and may send nothing there;
// without a limit one such connection would hold the sign-in, and cancel's stop marker, until it
// went away.
inline constexpr std::chrono::milliseconds kConnectionTimeLimit{3000};

struct Listener {
  UniqueFd socket;
  std::uint16_t port = 0;
  RelaySettings settings;
  EventSink sink;
};

// What serving one connection did to the loop.
struct ConnectionEnd {
  bool stop = false;
  std::optional<std::string> captured;  // with stop: the address, if one was captured
};

// Handles the bytes of one read on `connection`, writing the answer there if there is one.
ConnectionEnd handle_request(const UniqueFd& connection, std::string_view bytes,
                             std::uint16_t port, const RelaySettings& settings);

// Sends "oauth://url" or "oauth://invalid-url" for a captured address; nothing for an empty one.
void send_capture(const std::string& captured, const EventSink& sink);

// The listener's loop; closes the listening socket before it sends the event.
void serve(Listener listener);

}  // namespace kestrin::oauth
