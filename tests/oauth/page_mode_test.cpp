// Page mode: the page that calls the listener back, and the capture of the address it sends.
#include "relay_client.hpp"

namespace kestrin::oauth::testing {
namespace {

using PageModeTest = RelayTest;

std::string default_body(std::string_view host, std::uint16_t port) {
  return "<html><head>" + expected_script(host, port) +
         "</head><body>Please return to the app.</body></html>";
}

// The whole sign-in as a browser runs it: the arrival gets the page, whose script calls back on
// the host name the browser used; the callback is captured, gets no answer, and the listener is
// gone afterwards.
TEST_F(PageModeTest, SignInOnEitherHostName) {
  for (std::string host : {"127.0.0.1", "localhost"}) {
    SCOPED_TRACE(host);
    RecordingSink events;
    auto started = start(nullptr, events.sink());
    ASSERT_TRUE(started.ok()) << started.error();
    std::uint16_t port = *started;
    std::string authority = host + ":" + std::to_string(port);
    std::string arrival = "http://" + authority + "/?code=4%2F0Ab&state=xyz&scope=email";

    EXPECT_EQ(round_trip(port, get_request("/?code=4%2F0Ab&state=xyz&scope=email",
                                         {{"Host", authority}, {"Accept", "text/html"}})),
              expected_page(default_body(host, port)));
    EXPECT_EQ(round_trip(port, get_request("/cb", {{"Host", authority},
                                                 {"Origin", "http://" + authority},
                                                 {"Full-Url", arrival}})),
              "");

    EXPECT_EQ(events.wait_for(1), (std::vector<Event>{{"oauth://url", arrival}}));
    EXPECT_TRUE(wait_until_refused(port));
    EXPECT_EQ(events.events().size(), 1u);
  }
}

// The host name in the script follows the Host header named exactly "Host"; the last one counts.
TEST_F(PageModeTest, ScriptHostFollowsTheLastHostHeader) {
  std::uint16_t port = start_listener();
  struct Case {
    std::vector<std::pair<std::string, std::string>> headers;
    std::string script_host;
  };
  const Case cases[] = {
      {{}, "127.0.0.1"},
      {{{"Host", "localhost:1"}}, "localhost"},
      {{{"Host", "localhost"}}, "localhost"},
      {{{"Host", "127.0.0.1:1"}}, "127.0.0.1"},
      {{{"Host", "localhost:1"}, {"Host", "127.0.0.1:1"}}, "127.0.0.1"},
      {{{"Host", "127.0.0.1:1"}, {"Host", "localhost:1"}}, "localhost"},
      {{{"host", "localhost:1"}}, "127.0.0.1"},
      {{{"Host", "LOCALHOST:1"}}, "127.0.0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(get_request("/", c.headers));
    EXPECT_EQ(round_trip(port, get_request("/", c.headers)),
              expected_page(default_body(c.script_host, port)));
  }
  EXPECT_TRUE(events_.events().empty());
}

// The page served: the built-in one, or the given response with the script put into its head.
// A request for /cb without Full-Url is answered like any other.
TEST_F(PageModeTest, ResponseGetsTheScript) {
  struct Case {
    const char* name;
    nlohmann::json config;
    std::optional<std::string> service_response;
    std::string body;  // "$S" stands for the script
  };
  const Case cases[] = {
      {"built-in page", nullptr, std::nullopt,
       "<html><head>$S</head><body>Please return to the app.</body></html>"},
      {"document with a head",
       {{"response", "<html><head><title>Done</title></head><body>Signed in</body></html>"}},
       std::nullopt, "<html><head>$S<title>Done</title></head><body>Signed in</body></html>"},
      {"every head", {{"response", "<head>a</head><head>b</head>"}}, std::nullopt,
       "<head>$Sa</head><head>$Sb</head>"},
      {"only a body", {{"response", "<html><body>Signed in</body></html>"}}, std::nullopt,
       "<html><head>$S</head><body>Signed in</body></html>"},
      {"every body", {{"response", "<body>a</body><body>b</body>"}}, std::nullopt,
       "<head>$S</head><body>a</body><head>$S</head><body>b</body>"},
      {"plain text", {{"response", "Grüße, you may close this tab."}}, std::nullopt,
       "<head>$S</head>Grüße, you may close this tab."},
      {"tags match case-sensitively", {{"response", "<HEAD></HEAD><BODY>x</BODY>"}}, std::nullopt,
       "<head>$S</head><HEAD></HEAD><BODY>x</BODY>"},
      {"empty response", {{"response", ""}}, std::nullopt, "<head>$S</head>"},
      {"service settings' text", nullptr, "From the service", "<head>$S</head>From the service"},
      {"response over service settings", {{"response", "Own"}}, "From the service",
       "<head>$S</head>Own"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint16_t port = start_listener(c.config, c.service_response);
    std::string expected = c.body;
    std::string script = expected_script("127.0.0.1", port);
    for (std::size_t at; (at = expected.find("$S")) != std::string::npos;) {
      expected.replace(at, 2, script);
    }
    EXPECT_EQ(round_trip(port, get_request("/cb", {{"Host", "127.0.0.1"}})),
              expected_page(expected));
  }
}

// A Full-Url header ends the listener with its value as the captured address: an absolute URL
// is sent as "oauth://url" exactly as it arrived (bytes that are not UTF-8 as U+FFFD), anything
// else as "oauth://invalid-url" with the parser's text, and an empty value sends nothing.
TEST_F(PageModeTest, FullUrlIsCaptured) {
  struct Case {
    const char* name;
    std::string value;
    std::vector<Event> events;
  };
  const Case cases[] = {
      {"absolute, query and fragment kept", "http://localhost:9/cb?code=a%20b&state=2#x",
       {{"oauth://url", "http://localhost:9/cb?code=a%20b&state=2#x"}}},
      {"whitespace around the value", "  \thttps://site.example/?a=1 \t",
       {{"oauth://url", "https://site.example/?a=1"}}},
      {"not UTF-8", "http://127.0.0.1/\xFF\xFE?q=\xE2\x82&r=\xC3\xA9",
       {{"oauth://url", "http://127.0.0.1/\uFFFD\uFFFD?q=\uFFFD&r=\u00E9"}}},
      {"bare path", "/cb?code=1", {{"oauth://invalid-url", "relative URL without a base"}}},
      {"bad port", "http://127.0.0.1:99999/", {{"oauth://invalid-url", "invalid port number"}}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSink events;
    auto started = start(nullptr, events.sink());
    ASSERT_TRUE(started.ok()) << started.error();
    std::uint16_t port = *started;

    std::string request = "GET /cb HTTP/1.1\r\nHost: 127.0.0.1\r\nFull-Url:" + c.value +
                          "\r\nAccept: */*\r\n\r\n";
    EXPECT_EQ(round_trip(port, request), "");
    if (!c.events.empty()) events.wait_for(c.events.size());
    EXPECT_TRUE(wait_until_refused(port));
    EXPECT_EQ(events.events(), c.events);
  }
}

// Only the bytes of one read count: a Full-Url header beyond them is not seen, and the
// listener goes on to the next connection.
TEST_F(PageModeTest, OnlyTheFirstReadCounts) {
  std::uint16_t port = start_listener();
  std::string late = "GET /cb HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Padding: " +
                     std::string(5000, 'a') + "\r\nFull-Url: http://127.0.0.1/late\r\n\r\n";
  round_trip(port, late);  // the page, or a reset for the bytes left unread

  std::string request = get_request("/cb", {{"Full-Url", "http://127.0.0.1/in-time"}});
  EXPECT_EQ(round_trip(port, request), "");
  EXPECT_EQ(events_.wait_for(1), (std::vector<Event>{{"oauth://url", "http://127.0.0.1/in-time"}}));
  expect_stopped(port);
  EXPECT_EQ(events_.events().size(), 1u);
}

}  // namespace
}  // namespace kestrin::oauth::testing
