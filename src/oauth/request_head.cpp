#include "oauth/request_head.hpp"

#include <algorithm>

namespace kestrin::oauth {
namespace {

// RFC 9110 token characters, for methods and header names.
bool is_token_char(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
    case '-': case '.': case '^': case '_': case '`': case '|': case '~':
      return true;
    default:
      return false;
  }
}

// Request targets are ASCII: browsers percent-encode everything else.
bool is_target_char(unsigned char c) { return c >= 0x21 && c <= 0x7e; }

bool is_value_char(unsigned char c) { return c == '\t' || (c >= 0x20 && c != 0x7f); }

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Reads bytes front to back; every step says whether it matched, ran out, or found a wrong byte.
enum class Step { ok, ran_out, wrong };

struct Reader {
  std::string_view rest;

  bool at_end() const { return rest.empty(); }
  unsigned char peek() const { return static_cast<unsigned char>(rest.front()); }

  template <class Pred>
  std::string_view take_while(Pred pred) {
    std::size_t n = 0;
    while (n < rest.size() && pred(static_cast<unsigned char>(rest[n]))) ++n;
    std::string_view taken = rest.substr(0, n);
    rest.remove_prefix(n);
    return taken;
  }

  // A line end: CR LF, or a bare LF as lenient servers accept.
  Step line_end() {
    if (rest.empty()) return Step::ran_out;
    if (rest.front() == '\n') {
      rest.remove_prefix(1);
      return Step::ok;
    }
    if (rest.front() != '\r') return Step::wrong;
    if (rest.size() == 1) return Step::ran_out;
    if (rest[1] != '\n') return Step::wrong;
    rest.remove_prefix(2);
    return Step::ok;
  }

  // `text` itself, or as much of it as the bytes still hold.
  Step literal(std::string_view text) {
    std::size_t n = std::min(text.size(), rest.size());
    if (rest.substr(0, n) != text.substr(0, n)) return Step::wrong;
    if (n < text.size()) return Step::ran_out;
    rest.remove_prefix(n);
    return Step::ok;
  }
};

HeadStatus request_line(Reader& in, RequestHead& head) {
  // Empty lines before the request line are skipped, as RFC 9112 asks of servers.
  while (!in.at_end() && (in.peek() == '\r' || in.peek() == '\n')) {
    Step step = in.line_end();
    if (step == Step::ran_out) return HeadStatus::incomplete_request_line;
    if (step == Step::wrong) return HeadStatus::malformed;
  }

  head.method = in.take_while(is_token_char);
  if (in.at_end()) return HeadStatus::incomplete_request_line;
  if (head.method.empty() || in.peek() != ' ') return HeadStatus::malformed;
  in.rest.remove_prefix(1);

  head.target = in.take_while(is_target_char);
  if (in.at_end()) return HeadStatus::incomplete_request_line;
  if (head.target.empty() || in.peek() != ' ') return HeadStatus::malformed;
  in.rest.remove_prefix(1);

  Step step = in.literal("HTTP/1.");
  if (step == Step::ran_out) return HeadStatus::incomplete_request_line;
  if (step == Step::wrong) return HeadStatus::malformed;
  if (in.at_end()) return HeadStatus::incomplete_request_line;
  if (in.peek() < '0' || in.peek() > '9') return HeadStatus::malformed;
  head.minor_version = in.peek() - '0';
  in.rest.remove_prefix(1);

  step = in.line_end();
  if (step == Step::ran_out) return HeadStatus::incomplete_request_line;
  if (step == Step::wrong) return HeadStatus::malformed;
  return HeadStatus::complete;
}

}  // namespace

RequestHead parse_request_head(std::string_view bytes) {
  RequestHead head;
  Reader in{bytes};
  head.status = request_line(in, head);
  if (head.status != HeadStatus::complete) return head;

  for (;;) {
    if (in.at_end()) {
      head.status = HeadStatus::partial;
      return head;
    }
    if (in.peek() == '\r' || in.peek() == '\n') {
      Step step = in.line_end();
      head.status = step == Step::ok        ? HeadStatus::complete
                    : step == Step::ran_out ? HeadStatus::partial
                                            : HeadStatus::malformed;
      return head;
    }
    if (head.header_count == kMaxHeaderLines) {
      head.status = HeadStatus::too_many_headers;
      return head;
    }

    // A line that starts with whitespace (an obsolete folded continuation) has no token here
    // and is refused like any other malformed line.
    Reader line = in;
    std::string_view name = line.take_while(is_token_char);
    if (line.at_end()) {
      head.status = HeadStatus::partial;
      return head;
    }
    if (name.empty() || line.peek() != ':') {
      head.status = HeadStatus::malformed;
      return head;
    }
    line.rest.remove_prefix(1);
    line.take_while([](unsigned char c) { return is_blank(static_cast<char>(c)); });
    std::string_view value = line.take_while(is_value_char);
    Step step = line.line_end();
    if (step == Step::ran_out) {
      head.status = HeadStatus::partial;
      return head;
    }
    if (step == Step::wrong) {
      head.status = HeadStatus::malformed;
      return head;
    }
    while (!value.empty() && is_blank(value.back())) value.remove_suffix(1);

    head.header_storage[head.header_count++] = HeaderLine{name, value};
    in = line;
  }
}

}  // namespace kestrin::oauth
