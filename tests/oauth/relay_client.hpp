// Test helpers that play the browser and the pages against real listeners on 127.0.0.1: a raw
// HTTP client, a port holder, and an event sink that records what the relay sent.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "oauth/oauth.hpp"
#include "oauth/socket.hpp"

namespace kestrin::oauth::testing {

// Long enough for any listener here to get to a connection (one idle connection may sit in
// front of it for the relay's time limit); only a broken relay ever waits this long.
inline constexpr std::chrono::seconds kGiveUpAfter{20};

struct Event {
  std::string name;
  std::string payload;
  bool operator==(const Event&) const = default;
};

// Records events from listener threads. Shared ownership: a listener may outlive a failed test.
class RecordingSink {
 public:
  EventSink sink() const {
    return [state = state_](const std::string& event, const std::string& payload) {
      std::lock_guard lock(state->mutex);
      state->events.push_back({event, payload});
      state->arrived.notify_all();
    };
  }

  // Waits until `count` events have arrived (or kGiveUpAfter passes) and answers all of them.
  std::vector<Event> wait_for(std::size_t count) const {
    std::unique_lock lock(state_->mutex);
    state_->arrived.wait_for(lock, kGiveUpAfter, [&] { return state_->events.size() >= count; });
    return state_->events;
  }

  std::vector<Event> events() const {
    std::lock_guard lock(state_->mutex);
    return state_->events;
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Event> events;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A client connection with a receive limit, so that a broken listener fails the test instead of
// hanging it.
UniqueFd connect_client(std::uint16_t port);

// Sends `request` on a new connection and reads until the listener closes it; a reset counts as
// the end. Answers what arrived ("" for a connection closed without an answer). With
// `then_half_close` the client also ends its side after sending, as one that sends nothing and
// goes away.
std::string round_trip(std::uint16_t port, std::string_view request, bool then_half_close = false);

// Reads from `connection` until the end ("" when closed without an answer).
std::string read_to_end(const UniqueFd& connection);

void send_bytes(const UniqueFd& connection, std::string_view bytes);

// "GET <target> HTTP/1.1" with the header lines given, in order.
std::string get_request(std::string_view target,
                        const std::vector<std::pair<std::string, std::string>>& headers);

// Polls with short connection attempts (each closed at once, which a listener reads as an empty
// request and drops) until the port refuses connections. False if it never did.
bool wait_until_refused(std::uint16_t port);

// A listening socket on a port the system picked, to make that port taken.
struct HeldPort {
  UniqueFd socket;
  std::uint16_t port = 0;
};
HeldPort hold_port();

// A port that nothing listens on (held, then released).
std::uint16_t free_port();

// What a browser is expected to receive, written out from the wire format rather than built by
// the relay's own code.
inline std::string expected_script(std::string_view host, std::uint16_t port) {
  return "<script>fetch(\"http://" + std::string(host) + ":" + std::to_string(port) +
         "/cb\",{headers:{\"Full-Url\":window.location.href}})</script>";
}
inline std::string expected_page(std::string_view body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
         std::string(body);
}
inline std::string expected_redirect(std::string_view location) {
  return "HTTP/1.1 302 Found\r\nLocation: " + std::string(location) +
         "\r\nContent-Length: 0\r\n\r\n";
}

// Starts listeners with a recording sink and cancels, at the end, those a test left running.
class RelayTest : public ::testing::Test {
 protected:
  std::uint16_t start_listener(const nlohmann::json& config = nullptr,
                               const std::optional<std::string>& service_response = {}) {
    auto port = start(config, events_.sink(), service_response);
    EXPECT_TRUE(port.ok()) << port.error();
    if (!port) return 0;
    running_.push_back(*port);
    return *port;
  }

  // The listener on `port` has stopped: the port refuses connections.
  void expect_stopped(std::uint16_t port) {
    EXPECT_TRUE(wait_until_refused(port)) << "port " << port << " still accepts connections";
    std::erase(running_, port);
  }

  void TearDown() override {
    for (std::uint16_t port : running_) (void)cancel(port);
  }

  RecordingSink events_;
  std::vector<std::uint16_t> running_;
};

}  // namespace kestrin::oauth::testing
