#include "oauth/socket.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace kestrin::oauth {
namespace {

// strerror_r comes in a GNU flavour (returns the text) and a POSIX one (fills the buffer).
[[maybe_unused]] const char* strerror_text(int status, const char* buffer) {
  return status == 0 ? buffer : "Unknown error";
}
[[maybe_unused]] const char* strerror_text(const char* text, const char*) { return text; }

Error last_os_error() { return fail(os_error_text(errno)); }

sockaddr_in loopback_address(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

std::string os_error_text(int error_number) {
  char buffer[256] = {};
  const char* text = strerror_text(::strerror_r(error_number, buffer, sizeof buffer), buffer);
  return std::string(text) + " (os error " + std::to_string(error_number) + ")";
}

Result<UniqueFd> listen_on_loopback(std::uint16_t port) {
  UniqueFd socket{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  if (!socket) return last_os_error();
  // Lets a new sign-in reuse a chosen port whose previous connections are still in TIME_WAIT; a
  // port that something listens on stays taken. The system's own pick needs no such help, and
  // its search for a free port is much slower with the option set.
  int on = 1;
  if (port != 0 && ::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
    return last_os_error();
  }
  sockaddr_in address = loopback_address(port);
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return last_os_error();
  }
  if (::listen(socket.get(), SOMAXCONN) != 0) return last_os_error();
  return socket;
}

Result<std::uint16_t> bound_port(const UniqueFd& socket) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return last_os_error();
  }
  return static_cast<std::uint16_t>(ntohs(address.sin_port));
}

Result<UniqueFd> connect_to_loopback(std::uint16_t port) {
  UniqueFd socket{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  if (!socket) return last_os_error();
  sockaddr_in address = loopback_address(port);
  int status;
  do {
    status = ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (status != 0 && errno == EINTR);
  if (status != 0) return last_os_error();
  return socket;
}

Result<UniqueFd> accept_connection(const UniqueFd& listener) {
  int fd = ::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return last_os_error();
  return UniqueFd{fd};
}

Result<void> set_io_time_limit(const UniqueFd& socket, std::chrono::milliseconds limit) {
  timeval time{};
  time.tv_sec = static_cast<decltype(time.tv_sec)>(limit.count() / 1000);
  time.tv_usec = static_cast<decltype(time.tv_usec)>((limit.count() % 1000) * 1000);
  if (::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &time, sizeof time) != 0 ||
      ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &time, sizeof time) != 0) {
    return last_os_error();
  }
  return success();
}

Result<void> write_all(const UniqueFd& socket, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::send(socket.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written < 0) {
      if (errno == EINTR) continue;
      return last_os_error();
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return success();
}

Result<std::size_t> read_once(const UniqueFd& socket, std::span<char> buffer) {
  for (;;) {
    ssize_t count = ::recv(socket.get(), buffer.data(), buffer.size(), 0);
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno != EINTR) return last_os_error();
  }
}

}  // namespace kestrin::oauth
