// Loopback TCP sockets for the sign-in relay: an owning descriptor type and the few calls the
// relay makes (bind a listener on 127.0.0.1, connect to it, write all bytes, read once).
//
// Every address here is the IPv4 loopback address 127.0.0.1; nothing binds or connects to another
// interface or to the IPv6 loopback. Errors come back as the operating system's text. Any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace kestrin::oauth {

// Owns one file descriptor and closes it when it goes out of scope.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

// The system's text for an errno value, worded "Address already in use (os error 98)".
std::string os_error_text(int error_number);

// A listening TCP socket on 127.0.0.1:port (0: the system picks a free port).
Result<UniqueFd> listen_on_loopback(std::uint16_t port);

// The port a bound socket has.
Result<std::uint16_t> bound_port(const UniqueFd& socket);

// A connected TCP socket to 127.0.0.1:port.
Result<UniqueFd> connect_to_loopback(std::uint16_t port);

// The next connection on a listener; a failed accept is an error text.
Result<UniqueFd> accept_connection(const UniqueFd& listener);

// Limits how long one read and one write on `socket` may wait for the peer.
Result<void> set_io_time_limit(const UniqueFd& socket, std::chrono::milliseconds limit);

// Writes every byte (a peer that has gone away is an error, never a signal).
Result<void> write_all(const UniqueFd& socket, std::string_view bytes);

// One read of at most buffer.size() bytes: the count read, or an error text (a time limit that
// ran out is an error too).
Result<std::size_t> read_once(const UniqueFd& socket, std::span<char> buffer);

}  // namespace kestrin::oauth
