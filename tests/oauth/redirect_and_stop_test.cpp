// Redirect mode, and the ways a listener stops without an event.
#include "oauth/listener.hpp"
#include "relay_client.hpp"

namespace kestrin::oauth::testing {
namespace {

using RedirectModeTest = RelayTest;
using StopTest = RelayTest;

const nlohmann::json kRedirect = {{"redirect_uri", "https://site.example/signed-in?from=relay"}};

// The first request that parses is sent on with a 302 and captured as an address on
// 127.0.0.1, whatever host name the browser used.
TEST_F(RedirectModeTest, FirstRequestIsRedirectedAndCaptured) {
  for (std::string host : {"127.0.0.1", "localhost"}) {
    SCOPED_TRACE(host);
    RecordingSink events;
    auto started = start(kRedirect, events.sink());
    ASSERT_TRUE(started.ok()) << started.error();
    std::uint16_t port = *started;

    EXPECT_EQ(round_trip(port, get_request("/cb?code=1&state=2",
                                         {{"Host", host + ":" + std::to_string(port)}})),
              expected_redirect("https://site.example/signed-in?from=relay"));
    std::string captured = "http://127.0.0.1:" + std::to_string(port) + "/cb?code=1&state=2";
    EXPECT_EQ(events.wait_for(1), (std::vector<Event>{{"oauth://url", captured}}));
    EXPECT_TRUE(wait_until_refused(port));
    EXPECT_EQ(events.events().size(), 1u);
  }
}

// Bytes that do not parse as the start of a request are closed without an answer and the
// listener waits for the next connection (in redirect mode, any request that parsed would have
// been captured).
TEST_F(RedirectModeTest, UnparsableRequestsAreDropped) {
  std::string headers_33 = "GET /cb?code=33 HTTP/1.1\r\n";
  for (int i = 0; i < 33; ++i) headers_33 += "X-" + std::to_string(i) + ": v\r\n";
  headers_33 += "\r\n";

  struct Case {
    const char* name;
    std::string bytes;
    bool then_half_close = false;
  };
  const Case cases[] = {
      {"33 header lines", headers_33},
      {"TLS hello", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11)},
      {"not HTTP", "HELLO there\r\n\r\n"},
      {"HTTP/2 preface", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n"},
      {"space in the target", "GET /cb?a b HTTP/1.1\r\n\r\n"},
      {"request line beyond one read",
       "GET /cb?code=" + std::string(kReadSize, 'a') + " HTTP/1.1\r\n\r\n"},
      {"request line not finished", "GET /cb?code=1 HTTP/1.1", true},
      {"connects and closes", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSink events;
    auto started = start(kRedirect, events.sink());
    ASSERT_TRUE(started.ok()) << started.error();
    std::uint16_t port = *started;

    EXPECT_EQ(round_trip(port, c.bytes, c.then_half_close), "");
    EXPECT_EQ(round_trip(port, get_request("/cb?code=1&state=2", {})),
              expected_redirect("https://site.example/signed-in?from=relay"));
    std::string captured = "http://127.0.0.1:" + std::to_string(port) + "/cb?code=1&state=2";
    EXPECT_EQ(events.wait_for(1), (std::vector<Event>{{"oauth://url", captured}}));
    EXPECT_TRUE(wait_until_refused(port));
    EXPECT_EQ(events.events().size(), 1u);
  }
}

// A head with all 32 header lines fits, and one cut off by the end of the read still counts
// from its request line.
TEST_F(RedirectModeTest, RequestsThatFitAreCaptured) {
  std::string headers_32 = "GET /cb?n=32 HTTP/1.1\r\n";
  for (int i = 0; i < 32; ++i) headers_32 += "X-" + std::to_string(i) + ": v\r\n";
  headers_32 += "\r\n";

  struct Case {
    const char* name;
    std::string bytes;
    std::string target;
  };
  const Case cases[] = {
      {"32 header lines", headers_32, "/cb?n=32"},
      {"head longer than one read",
       "GET /cb?n=long HTTP/1.1\r\nCookie: " + std::string(2 * kReadSize, 'c') + "\r\n\r\n",
       "/cb?n=long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSink events;
    auto started = start(kRedirect, events.sink());
    ASSERT_TRUE(started.ok()) << started.error();
    std::uint16_t port = *started;

    std::string answer = round_trip(port, c.bytes);
    if (c.bytes.size() <= kReadSize) {
      EXPECT_EQ(answer, expected_redirect("https://site.example/signed-in?from=relay"));
    }  // else the bytes left unread may reset the connection before the answer is read
    std::string captured = "http://127.0.0.1:" + std::to_string(port) + c.target;
    EXPECT_EQ(events.wait_for(1), (std::vector<Event>{{"oauth://url", captured}}));
    EXPECT_TRUE(wait_until_refused(port));
  }
}

// "/exit" and the stop marker end a listener in either mode without an answer or an event.
TEST_F(StopTest, ExitAndCancelStopWithoutEvent) {
  for (const nlohmann::json& config : {nlohmann::json(nullptr), kRedirect}) {
    for (bool by_cancel : {false, true}) {
      SCOPED_TRACE(config.dump() + (by_cancel ? " cancel" : " /exit"));
      std::uint16_t port = start_listener(config);
      if (by_cancel) {
        EXPECT_TRUE(cancel(port).ok());
      } else {
        EXPECT_EQ(round_trip(port, get_request("/exit", {{"Host", "127.0.0.1"}})), "");
      }
      expect_stopped(port);
    }
  }
  EXPECT_TRUE(events_.events().empty());
}

// A connection that sends nothing (a browser's preconnect, any local process) is dropped after
// the time limit: the browser's request behind it is still served and captured.
TEST_F(StopTest, IdleConnectionDoesNotHoldTheSignIn) {
  std::uint16_t port = start_listener();
  UniqueFd idle = connect_client(port);

  EXPECT_EQ(round_trip(port, get_request("/?code=1", {{"Host", "localhost"}})),
            expected_page("<html><head>" + expected_script("localhost", port) +
                          "</head><body>Please return to the app.</body></html>"));
  EXPECT_EQ(round_trip(port, get_request("/cb", {{"Full-Url", "http://localhost/?code=1"}})), "");
  EXPECT_EQ(events_.wait_for(1), (std::vector<Event>{{"oauth://url", "http://localhost/?code=1"}}));
  expect_stopped(port);
  EXPECT_EQ(read_to_end(idle), "");  // closed without an answer
}

// The same for cancel: its stop marker behind an idle connection still stops the listener.
TEST_F(StopTest, IdleConnectionDoesNotHoldCancel) {
  std::uint16_t port = start_listener(kRedirect);
  UniqueFd idle = connect_client(port);

  EXPECT_TRUE(cancel(port).ok());
  expect_stopped(port);
  EXPECT_EQ(read_to_end(idle), "");
  EXPECT_TRUE(events_.events().empty());
}

}  // namespace
}  // namespace kestrin::oauth::testing
