// The request-head parser on its own: what counts as the start of a request.
#include "oauth/request_head.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kestrin::oauth {
namespace {

std::string with_headers(int count, std::string_view end = "\r\n") {
  std::string head = "GET / HTTP/1.1\r\n";
  for (int i = 0; i < count; ++i) head += "X-" + std::to_string(i) + ": v\r\n";
  return head + std::string(end);
}

using Headers = std::vector<std::pair<std::string, std::string>>;

Headers headers_of(const RequestHead& head) {
  Headers out;
  for (const HeaderLine& h : head.headers()) out.emplace_back(h.name, h.value);
  return out;
}

TEST(RequestHead, Table) {
  struct Case {
    const char* name;
    std::string bytes;
    HeadStatus status;
    std::string target = "";
    Headers headers = {};
    std::size_t header_count = headers.size();
  };
  const Case cases[] = {
      {"complete",
       "GET /cb?code=1&state=2 HTTP/1.1\r\nHost: localhost:5\r\nFull-Url: http://x/\r\n\r\n",
       HeadStatus::complete, "/cb?code=1&state=2",
       {{"Host", "localhost:5"}, {"Full-Url", "http://x/"}}},
      {"HTTP/1.0, bare LF line ends", "POST /exit HTTP/1.0\nA: 1\n\n", HeadStatus::complete,
       "/exit", {{"A", "1"}}},
      {"empty lines before the request line", "\r\n\r\nGET /a HTTP/1.1\r\n\r\n",
       HeadStatus::complete, "/a"},
      {"names as sent, values trimmed, empty value",
       "GET / HTTP/1.1\r\nhOsT:\t localhost \t\r\nFull-Url:\r\nX:a b\r\n\r\n",
       HeadStatus::complete, "/", {{"hOsT", "localhost"}, {"Full-Url", ""}, {"X", "a b"}}},
      {"bytes beyond 0x7f in a value", "GET / HTTP/1.1\r\nFull-Url: http://x/\xff\xc3\xa9\r\n\r\n",
       HeadStatus::complete, "/", {{"Full-Url", "http://x/\xff\xc3\xa9"}}},
      {"bytes after the head are not looked at", "GET / HTTP/1.1\r\n\r\n\x01\x02garbage",
       HeadStatus::complete, "/"},

      {"no empty line yet", "GET /cb HTTP/1.1\r\nHost: a\r\n", HeadStatus::partial, "/cb",
       {{"Host", "a"}}},
      {"a header line cut off is left out", "GET /cb HTTP/1.1\r\nHost: a\r\nFull-Url: http://x",
       HeadStatus::partial, "/cb", {{"Host", "a"}}},
      {"cut off inside a name", "GET /cb HTTP/1.1\r\nFull-", HeadStatus::partial, "/cb"},
      {"cut off between CR and LF", "GET /cb HTTP/1.1\r\nA: 1\r", HeadStatus::partial, "/cb"},
      {"cut off in the final empty line", "GET /cb HTTP/1.1\r\nA: 1\r\n\r", HeadStatus::partial,
       "/cb", {{"A", "1"}}},
      {"32 header lines", with_headers(32), HeadStatus::complete, "/", {}, 32},
      {"32 header lines, no end yet", with_headers(32, ""), HeadStatus::partial, "/", {}, 32},

      {"nothing", "", HeadStatus::incomplete_request_line},
      {"only empty lines", "\r\n\r\n", HeadStatus::incomplete_request_line},
      {"method only", "GET", HeadStatus::incomplete_request_line},
      {"no version yet", "GET /cb?code=1", HeadStatus::incomplete_request_line},
      {"version cut off", "GET /cb HTTP/1", HeadStatus::incomplete_request_line},
      {"no line end yet", "GET /cb HTTP/1.1", HeadStatus::incomplete_request_line},

      {"33 header lines", with_headers(33), HeadStatus::too_many_headers},
      {"a 33rd line just begun", with_headers(32, "X"), HeadStatus::too_many_headers},

      {"all zero bytes", std::string(16, '\0'), HeadStatus::malformed},
      {"stop marker", std::string("\xFF\x00\xFF\x00", 4), HeadStatus::malformed},
      {"two spaces after the method", "GET  / HTTP/1.1\r\n\r\n", HeadStatus::malformed},
      {"no target", "GET HTTP/1.1\r\n\r\n", HeadStatus::malformed},
      {"non-ASCII target", "GET /\xc3\xa9 HTTP/1.1\r\n\r\n", HeadStatus::malformed},
      {"HTTP/2", "GET / HTTP/2.0\r\n\r\n", HeadStatus::malformed},
      {"lower-case version", "GET / http/1.1\r\n\r\n", HeadStatus::malformed},
      {"junk after the version", "GET / HTTP/1.1x\r\n\r\n", HeadStatus::malformed},
      {"CR without LF", "GET / HTTP/1.1\rHost: a\r\n\r\n", HeadStatus::malformed},
      {"header without a colon", "GET / HTTP/1.1\r\nHost localhost\r\n\r\n",
       HeadStatus::malformed},
      {"space before the colon", "GET / HTTP/1.1\r\nHost : a\r\n\r\n", HeadStatus::malformed},
      {"empty name", "GET / HTTP/1.1\r\n: a\r\n\r\n", HeadStatus::malformed},
      {"folded line", "GET / HTTP/1.1\r\nA: 1\r\n 2\r\n\r\n", HeadStatus::malformed},
      {"control byte in a value", "GET / HTTP/1.1\r\nA: 1\x01\r\n\r\n", HeadStatus::malformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RequestHead head = parse_request_head(c.bytes);
    EXPECT_EQ(head.status, c.status);
    if (!head.parsed()) continue;
    EXPECT_EQ(head.target, c.target);
    EXPECT_EQ(head.headers().size(), c.header_count);
    if (!c.headers.empty()) {
      EXPECT_EQ(headers_of(head), c.headers);
    }
  }
}

TEST(RequestHead, MethodAndVersion) {
  RequestHead head = parse_request_head("OPTIONS * HTTP/1.0\r\n\r\n");
  EXPECT_TRUE(head.parsed());
  EXPECT_EQ(head.method, "OPTIONS");
  EXPECT_EQ(head.target, "*");
  EXPECT_EQ(head.minor_version, 0);
}

}  // namespace
}  // namespace kestrin::oauth
