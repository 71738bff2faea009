#include "oauth/oauth.hpp"

#include "base/fatal_exit.hpp"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "oauth/listener.hpp"
#include "oauth/settings.hpp"
#include "oauth/socket.hpp"

namespace kestrin::oauth {
namespace {

// The first port of the list that binds; with none, the system's choice.
Result<UniqueFd> bind_listener(const std::optional<std::vector<std::uint16_t>>& ports) {
  if (!ports) return listen_on_loopback(0);
  if (ports->empty()) return fail("could not resolve to any addresses");
  std::optional<Error> last;
  for (std::uint16_t port : *ports) {
    auto socket = listen_on_loopback(port);
    if (socket) return socket;
    last = fail(socket.error());
  }
  return *last;
}

// Without its thread a listener would be bound and never served; like the shell's other thread
// failures, this ends the process.
[[noreturn]] void thread_spawn_failed() { fatal_exit("failed to spawn thread"); }

}  // namespace

Result<std::uint16_t> start(const nlohmann::json& config, const EventSink& sink,
                            const std::optional<std::string>& service_response) {
  auto settings = read_settings(config);
  if (!settings) return fail(settings.error());
  if (!settings->response) settings->response = service_response;

  auto socket = bind_listener(settings->ports);
  if (!socket) return fail(socket.error());
  auto port = bound_port(*socket);
  if (!port) return fail(port.error());  // the socket closes on the way out

  Listener listener{std::move(*socket), *port, std::move(*settings), sink};
  try {
    // Detached: the thread owns its listener outright and ends with a capture, "/exit" or the
    // stop marker that cancel sends over the port; nothing waits for it, and a sign-in the user
    // abandons must not hold the caller (or the shell's exit) until it ends.
    std::thread(serve, std::move(listener)).detach();
  } catch (const std::system_error&) {
    thread_spawn_failed();
  }
  return *port;
}

Result<void> cancel(std::uint16_t port) {
  auto connection = connect_to_loopback(port);
  if (!connection) return fail(connection.error());
  return write_all(*connection, stop_marker());
}

}  // namespace kestrin::oauth
