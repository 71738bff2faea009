#include "relay_client.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace kestrin::oauth::testing {
namespace {

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

[[noreturn]] void broken(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + os_error_text(errno));
}

}  // namespace

UniqueFd connect_client(std::uint16_t port) {
  UniqueFd socket{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  if (!socket) broken("socket");
  timeval limit{kGiveUpAfter.count(), 0};
  ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  sockaddr_in address = loopback(port);
  if (::connect(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    broken("connect");
  }
  return socket;
}

void send_bytes(const UniqueFd& connection, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t sent = ::send(connection.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) broken("send");
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

std::string read_to_end(const UniqueFd& connection) {
  std::string received;
  char buffer[4096];
  for (;;) {
    ssize_t count = ::recv(connection.get(), buffer, sizeof buffer, 0);
    if (count > 0) {
      received.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0 || errno == ECONNRESET) {
      return received;
    } else if (errno != EINTR) {
      broken("recv");
    }
  }
}

std::string round_trip(std::uint16_t port, std::string_view request, bool then_half_close) {
  UniqueFd connection = connect_client(port);
  send_bytes(connection, request);
  if (then_half_close) ::shutdown(connection.get(), SHUT_WR);
  return read_to_end(connection);
}

std::string get_request(std::string_view target,
                        const std::vector<std::pair<std::string, std::string>>& headers) {
  std::string request = "GET " + std::string(target) + " HTTP/1.1\r\n";
  for (const auto& [name, value] : headers) request += name + ": " + value + "\r\n";
  return request + "\r\n";
}

bool wait_until_refused(std::uint16_t port) {
  auto give_up = std::chrono::steady_clock::now() + kGiveUpAfter;
  while (std::chrono::steady_clock::now() < give_up) {
    UniqueFd socket{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    sockaddr_in address = loopback(port);
    if (::connect(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
        errno == ECONNREFUSED) {
      return true;
    }
    socket.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

HeldPort hold_port() {
  auto socket = listen_on_loopback(0);
  if (!socket) throw std::runtime_error(socket.error());
  auto port = bound_port(*socket);
  if (!port) throw std::runtime_error(port.error());
  return {std::move(*socket), *port};
}

std::uint16_t free_port() { return hold_port().port; }

}  // namespace kestrin::oauth::testing
