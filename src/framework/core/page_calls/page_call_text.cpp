#include "framework/core/page_calls/page_call_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <optional>

#include "base/utf8.hpp"

namespace kestrin::framework {
namespace {

std::optional<unsigned> hex4(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  unsigned value = 0;
  for (std::size_t k = at; k < at + 4; ++k) {
    const char c = text[k];
    unsigned digit;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    else return std::nullopt;
    value = value * 16 + digit;
  }
  return value;
}

bool high_surrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool low_surrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// One pass over the JSON text, without recursion: the error when it nests deeper than
// `deepest`. It checks nothing else, which the reader does.
Result<void> check_depth(std::string_view text, std::size_t deepest) {
  std::size_t depth = 0;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  for (const char* at = begin; at < end; ++at) {
    const char c = *at;
    if (c == '"') {
      // A text: only its end matters; an escaped quote does not end it.
      for (++at; at < end; ++at) {
        const void* quote = std::memchr(at, '"', static_cast<std::size_t>(end - at));
        const char* stop = quote ? static_cast<const char*>(quote) : end;
        const void* slash = std::memchr(at, '\\', static_cast<std::size_t>(stop - at));
        if (!slash) {
          at = stop;
          break;
        }
        at = static_cast<const char*>(slash) + 1;  // past the escaped character
      }
    } else if (c == '[' || c == '{') {
      if (++depth > deepest)
        return fail("the arguments are nested deeper than " + std::to_string(deepest) + " levels");
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return success();
}

void append_utf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// A strict JSON reader (RFC 8259) of UTF-8 text whose depth is already checked, building the
// values the commands take. Texts are copied in runs rather than byte by byte, which is what
// makes big arguments (report texts, images) cheap; a \u escape of a lone surrogate is read as
// U+FFFD. Numbers are typed as the JSON library types them: unsigned when not negative and whole.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  Result<nlohmann::json> document() {
    nlohmann::json out;
    if (!value(out)) return fail("the arguments are not JSON: " + error_);
    space();
    if (at_ != text_.size()) return fail("the arguments are not JSON: " + where("text after the value"));
    return out;
  }

 private:
  std::string where(const char* what) const { return std::string(what) + " at byte " + std::to_string(at_); }
  bool error(const char* what) {
    if (error_.empty()) error_ = where(what);
    return false;
  }
  bool more() const { return at_ < text_.size(); }
  char peek() const { return text_[at_]; }
  void space() {
    while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++at_;
  }

  bool value(nlohmann::json& out) {
    space();
    if (!more()) return error("unexpected end of the text");
    switch (peek()) {
      case '{': return object(out);
      case '[': return array(out);
      case '"': {
        std::string text;
        if (!string(text)) return false;
        out = std::move(text);
        return true;
      }
      case 't': return literal("true", true, out);
      case 'f': return literal("false", false, out);
      case 'n': return literal("null", nullptr, out);
      default:
        if (peek() == '-' || (peek() >= '0' && peek() <= '9')) return number(out);
        return error("unexpected character");
    }
  }

  bool object(nlohmann::json& out) {
    ++at_;
    out = nlohmann::json::object();
    auto& members = out.get_ref<nlohmann::json::object_t&>();
    space();
    if (more() && peek() == '}') {
      ++at_;
      return true;
    }
    for (;;) {
      space();
      if (!more() || peek() != '"') return error("expected a member's name");
      std::string name;
      if (!string(name)) return false;
      space();
      if (!more() || peek() != ':') return error("expected ':'");
      ++at_;
      nlohmann::json member;
      if (!value(member)) return false;
      members[std::move(name)] = std::move(member);  // a repeated name: the last one counts
      space();
      if (!more()) return error("unexpected end of the text");
      if (peek() == ',') {
        ++at_;
        continue;
      }
      if (peek() == '}') {
        ++at_;
        return true;
      }
      return error("expected ',' or '}'");
    }
  }

  bool array(nlohmann::json& out) {
    ++at_;
    out = nlohmann::json::array();
    auto& elements = out.get_ref<nlohmann::json::array_t&>();
    space();
    if (more() && peek() == ']') {
      ++at_;
      return true;
    }
    for (;;) {
      nlohmann::json element;
      if (!value(element)) return false;
      elements.push_back(std::move(element));
      space();
      if (!more()) return error("unexpected end of the text");
      if (peek() == ',') {
        ++at_;
        continue;
      }
      if (peek() == ']') {
        ++at_;
        return true;
      }
      return error("expected ',' or ']'");
    }
  }

  bool literal(std::string_view word, const nlohmann::json& meaning, nlohmann::json& out) {
    if (text_.substr(at_, word.size()) != word) return error("unexpected character");
    at_ += word.size();
    out = meaning;
    return true;
  }

  bool digits() {
    const std::size_t start = at_;
    while (more() && peek() >= '0' && peek() <= '9') ++at_;
    return at_ > start;
  }

  bool number(nlohmann::json& out) {
    const std::size_t start = at_;
    const bool negative = peek() == '-';
    if (negative) ++at_;
    if (!more()) return error("unexpected end of the text");
    if (peek() == '0') {
      ++at_;
    } else if (!digits()) {
      return error("expected a digit");
    }
    bool whole = true;
    if (more() && peek() == '.') {
      ++at_;
      whole = false;
      if (!digits()) return error("expected a digit");
    }
    if (more() && (peek() == 'e' || peek() == 'E')) {
      ++at_;
      whole = false;
      if (more() && (peek() == '+' || peek() == '-')) ++at_;
      if (!digits()) return error("expected a digit");
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + at_;
    if (whole) {
      if (negative) {
        std::int64_t n = 0;
        if (std::from_chars(first, last, n).ec == std::errc()) {
          out = n;
          return true;
        }
      } else {
        std::uint64_t n = 0;
        if (std::from_chars(first, last, n).ec == std::errc()) {
          out = n;
          return true;
        }
      }
    }
    // Fractions, exponents and whole numbers beyond 64 bits are read as the nearest double.
    double d = 0;
    const auto read = std::from_chars(first, last, d);
    if (read.ec == std::errc::result_out_of_range) {
      // Too small a number is read as zero (or the nearest denormal), as strtod does; too big
      // a one has no double.
      d = std::strtod(std::string(first, last).c_str(), nullptr);
      if (std::isinf(d)) return error("number out of range");
    } else if (read.ec != std::errc()) {
      return error("expected a number");
    }
    out = d;
    return true;
  }

  bool string(std::string& out) {
    ++at_;  // the opening quote
    for (;;) {
      const std::size_t start = at_;
      while (more()) {
        const auto c = static_cast<unsigned char>(peek());
        if (c == '"' || c == '\\' || c < 0x20) break;
        ++at_;
      }
      out.append(text_.data() + start, at_ - start);
      if (!more()) return error("unterminated text");
      const char c = peek();
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c != '\\') return error("control character in a text");
      if (!escape(out)) return false;
    }
  }

  bool escape(std::string& out) {
    ++at_;  // the backslash
    if (!more()) return error("unterminated text");
    const char c = peek();
    ++at_;
    switch (c) {
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case '/': out += '/'; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'u': break;
      default: return error("invalid escape");
    }
    const auto unit = hex4(text_, at_);
    if (!unit) return error("invalid \\u escape");
    at_ += 4;
    if (high_surrogate(*unit) && text_.substr(at_, 2) == "\\u") {
      const auto next = hex4(text_, at_ + 2);
      if (next && low_surrogate(*next)) {
        at_ += 6;
        append_utf8(out, 0x10000 + ((*unit - 0xD800) << 10) + (*next - 0xDC00));
        return true;
      }
    }
    // A lone surrogate stands for no character: it is read as U+FFFD.
    append_utf8(out, high_surrogate(*unit) || low_surrogate(*unit) ? 0xFFFD : *unit);
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string error_;
};

}  // namespace

std::string utf8_repaired(std::string_view bytes) { return utf8_lossy(bytes); }

Result<nlohmann::json> parse_call_arguments(std::string_view text, std::size_t deepest) {
  // A copy is made only of a text that needs mending, which the bridge script never sends.
  std::string repaired;
  if (!is_utf8(text)) {
    repaired = utf8_repaired(text);
    text = repaired;
  }
  const Result<void> shallow = check_depth(text, deepest);
  if (!shallow) return fail(shallow.error());
  return Reader(text).document();
}

namespace {

void append_text(std::string& out, std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  out += '"';
  std::size_t start = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + start, at - start);
    start = at + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 15];
    }
  }
  out.append(text.data() + start, text.size() - start);
  out += '"';
}

template <class Number>
void append_number(std::string& out, Number n) {
  char buffer[32];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, n);
  out.append(buffer, written.ptr);
}

}  // namespace

void append_json(std::string& out, const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null: out += "null"; return;
    case Type::boolean: out += value.get<bool>() ? "true" : "false"; return;
    case Type::number_integer: append_number(out, value.get<std::int64_t>()); return;
    case Type::number_unsigned: append_number(out, value.get<std::uint64_t>()); return;
    case Type::number_float: {
      const double d = value.get<double>();
      if (std::isfinite(d)) append_number(out, d);
      else out += "null";
      return;
    }
    case Type::string: {
      const auto& text = value.get_ref<const std::string&>();
      if (is_utf8(text)) append_text(out, text);
      else append_text(out, utf8_repaired(text));
      return;
    }
    case Type::array: {
      out += '[';
      bool first = true;
      for (const auto& element : value) {
        if (!first) out += ',';
        first = false;
        append_json(out, element);
      }
      out += ']';
      return;
    }
    case Type::object: {
      out += '{';
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out += ',';
        first = false;
        if (is_utf8(it.key())) append_text(out, it.key());
        else append_text(out, utf8_repaired(it.key()));
        out += ':';
        append_json(out, it.value());
      }
      out += '}';
      return;
    }
    default:
      out += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      return;
  }
}

FramedCall unframe_call(std::string_view text) {
  constexpr std::string_view key_start = R"({"key":")";
  constexpr std::string_view command_start = R"(","cmd":")";
  constexpr std::string_view args_start = R"(,"args":)";
  FramedCall call;
  if (!text.starts_with(key_start)) return call;
  const std::size_t key_end = text.find('"', key_start.size());
  if (key_end == std::string_view::npos) return call;
  call.key = text.substr(key_start.size(), key_end - key_start.size());
  // The name: a JSON string, up to its first quote that is not escaped.
  const std::string_view rest = text.substr(key_end);
  if (!rest.starts_with(command_start)) return call;
  std::size_t at = command_start.size();
  while (at < rest.size() && rest[at] != '"') at += rest[at] == '\\' ? 2u : 1u;
  if (at >= rest.size()) return call;
  const std::string_view command = rest.substr(command_start.size() - 1, at - command_start.size() + 2);
  const std::string_view tail = rest.substr(at + 1);
  if (!tail.starts_with(args_start) || !tail.ends_with('}')) return call;
  call.command = command;
  call.args = tail.substr(args_start.size(), tail.size() - args_start.size() - 1);
  return call;
}

}  // namespace kestrin::framework
