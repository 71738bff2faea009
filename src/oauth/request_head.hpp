// The start of an HTTP/1.x request, as the sign-in relay reads it: the request line and the
// header lines that one read brought in, with room for a fixed number of header lines.
//
// Pure and allocation-free: the result points into the bytes it was given. Any thread.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace kestrin::oauth {

inline constexpr std::size_t kMaxHeaderLines = 32;

struct HeaderLine {
  std::string_view name;   // as sent
  std::string_view value;  // without the whitespace around it
};

enum class HeadStatus {
  complete,                 // the empty line that ends the head was seen
  partial,                  // the request line and zero or more whole header lines, then the end
                            // of the bytes; a header line cut off by the end is left out
  incomplete_request_line,  // the bytes end before the request line does (no bytes at all too)
  malformed,                // bytes that cannot be an HTTP/1.x request head
  too_many_headers,         // a header line beyond kMaxHeaderLines began
};

struct RequestHead {
  HeadStatus status = HeadStatus::incomplete_request_line;
  std::string_view method;
  std::string_view target;  // path and query as sent
  int minor_version = 0;    // HTTP/1.<minor_version>
  std::array<HeaderLine, kMaxHeaderLines> header_storage{};
  std::size_t header_count = 0;

  // Whether the bytes parse as the start of a request: a whole request line, then header lines
  // that fit, complete or not.
  bool parsed() const { return status == HeadStatus::complete || status == HeadStatus::partial; }
  std::span<const HeaderLine> headers() const { return {header_storage.data(), header_count}; }
};

RequestHead parse_request_head(std::string_view bytes);

}  // namespace kestrin::oauth
