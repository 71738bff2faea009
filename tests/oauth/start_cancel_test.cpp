// start and cancel: ports, settings, errors, and the loopback-only binding.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>

#include "relay_client.hpp"

namespace kestrin::oauth::testing {
namespace {

// Whether a connection to `address`:port is refused (the listener is not bound there).
bool refused_at(int family, const char* address, std::uint16_t port) {
  UniqueFd socket{::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  sockaddr_storage storage{};
  socklen_t length;
  if (family == AF_INET) {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    inet_pton(AF_INET, address, &v4->sin_addr);
    length = sizeof *v4;
  } else {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    inet_pton(AF_INET6, address, &v6->sin6_addr);
    length = sizeof *v6;
  }
  int status = ::connect(socket.get(), reinterpret_cast<sockaddr*>(&storage), length);
  // No IPv6 on the machine at all is as good as a refusal.
  return status != 0 && (errno == ECONNREFUSED || errno == EADDRNOTAVAIL || errno == ENETUNREACH ||
                         errno == EAFNOSUPPORT);
}

using StartTest = RelayTest;

// Without ports the system picks one; every start makes its own listener, and each serves its
// own page, naming its own port, on 127.0.0.1 alone.
TEST_F(StartTest, SystemPickedPortsGiveIndependentListeners) {
  const nlohmann::json configs[] = {nullptr, nlohmann::json::object(),
                                    {{"ports", nullptr}, {"response", nullptr},
                                     {"redirect_uri", nullptr}, {"unknown", {1, 2}}}};
  std::vector<std::uint16_t> ports;
  for (const auto& config : configs) ports.push_back(start_listener(config));
  ASSERT_NE(ports[0], ports[1]);
  ASSERT_NE(ports[1], ports[2]);
  ASSERT_NE(ports[0], ports[2]);

  for (std::uint16_t port : ports) {
    SCOPED_TRACE(port);
    EXPECT_NE(port, 0);
    std::string body = "<html><head>" + expected_script("127.0.0.1", port) +
                       "</head><body>Please return to the app.</body></html>";
    EXPECT_EQ(round_trip(port, get_request("/", {})), expected_page(body));
    EXPECT_TRUE(refused_at(AF_INET, "127.0.0.2", port));
    EXPECT_TRUE(refused_at(AF_INET6, "::1", port));
  }
}

// The list is tried in order and the first port that binds wins; when none binds, the answer is
// the last attempt's error.
TEST_F(StartTest, PortListIsTriedInOrder) {
  HeldPort taken_a = hold_port();
  HeldPort taken_b = hold_port();
  std::uint16_t free_a = free_port();
  std::uint16_t free_b = free_port();

  struct Case {
    const char* name;
    std::vector<std::uint16_t> ports;
    std::optional<std::uint16_t> answer;  // none: an error
    std::string error;
  };
  const Case cases[] = {
      {"first taken, second free", {taken_a.port, free_a}, free_a, ""},
      {"both free: the first", {free_b, free_a}, free_b, ""},
      {"both taken: the second's error", {taken_a.port, taken_b.port}, std::nullopt,
       "Address already in use (os error 98)"},
      {"empty list", {}, std::nullopt, "could not resolve to any addresses"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto port = start({{"ports", c.ports}}, events_.sink());
    if (c.answer) {
      ASSERT_TRUE(port.ok()) << port.error();
      EXPECT_EQ(*port, *c.answer);
      ASSERT_TRUE(cancel(*port).ok());
      expect_stopped(*port);
    } else {
      ASSERT_FALSE(port.ok());
      EXPECT_EQ(port.error(), c.error);
    }
  }
  EXPECT_TRUE(events_.events().empty());
}

// A chosen port serves a new sign-in right after the last one on it ended, while the
// connections that listener closed still linger on the port.
TEST_F(StartTest, ChosenPortIsFreeAgainAfterASignIn) {
  std::uint16_t port = free_port();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    auto started = start({{"ports", {port}}}, events_.sink());
    ASSERT_TRUE(started.ok()) << started.error();
    ASSERT_EQ(*started, port);
    round_trip(port, get_request("/", {}));
    round_trip(port, get_request("/cb", {{"Full-Url", "http://127.0.0.1/?round=" +
                                                          std::to_string(round)}}));
    events_.wait_for(static_cast<std::size_t>(round) + 1);
    ASSERT_TRUE(wait_until_refused(port));
  }
  EXPECT_EQ(events_.events(), (std::vector<Event>{{"oauth://url", "http://127.0.0.1/?round=0"},
                                                  {"oauth://url", "http://127.0.0.1/?round=1"}}));
}

// Arguments of the wrong type are refused with a text that says what was wrong; no listener
// starts.
TEST_F(StartTest, WrongArgumentsAreRefused) {
  struct Case {
    nlohmann::json config;
    std::string error;
  };
  const Case cases[] = {
      {"ports", "invalid type: config must be an object, got string"},
      {{1, 2}, "invalid type: config must be an object, got array"},
      {{{"ports", "8080"}}, "invalid type: ports must be an array of port numbers, got string"},
      {{{"ports", {8080.5}}}, "invalid type: ports[0] must be a port number, got number"},
      {{{"ports", {80, "81"}}}, "invalid type: ports[1] must be a port number, got string"},
      {{{"ports", {80, 65536}}},
       "invalid value: ports[1] is 65536, expected a port number from 0 to 65535"},
      {{{"ports", {-1}}}, "invalid value: ports[0] is -1, expected a port number from 0 to 65535"},
      {{{"response", 3}}, "invalid type: response must be a text, got number"},
      {{{"redirect_uri", true}}, "invalid type: redirect_uri must be a text, got boolean"},
      // A line break would end the Location header and let the rest forge headers.
      {{{"redirect_uri", "https://site.example/\r\nSet-Cookie: a=b"}},
       "invalid value: redirect_uri must not contain a line break or a NUL character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config.dump());
    auto port = start(c.config, events_.sink());
    ASSERT_FALSE(port.ok());
    EXPECT_EQ(port.error(), c.error);
  }
}

// cancel succeeds on any port where something accepts the connection, and answers the
// connection error's text where nothing does.
TEST_F(StartTest, CancelReachesWhateverListens) {
  HeldPort other = hold_port();
  EXPECT_TRUE(cancel(other.port).ok());

  auto refused = cancel(free_port());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "Connection refused (os error 111)");
}

}  // namespace
}  // namespace kestrin::oauth::testing
