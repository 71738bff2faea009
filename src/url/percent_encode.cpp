// Percent-encode sets, percent-decoding and UTF-8 repair.
#include "internal.hpp"

namespace kestrin::url::detail {
void append_encoded(std::string& out, std::string_view s, EncodeSet set) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (in_encode_set(c, set)) {
            out.append(s.substr(run, i - run));
            append_encoded(out, c, set);
            run = i + 1;
        }
    }
    out.append(s.substr(run));
}

bool is_forbidden_host_char(unsigned char c) {
    switch (c) {
        case 0x00: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':':
        case '<': case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
            return true;
        default:
            return false;
    }
}

namespace {

// Decodes one UTF-8 sequence at s[i]: returns its length when well formed,
// otherwise 0 with `bad` set to the length of the maximal ill-formed prefix
// (at least 1), which a decoder replaces with a single U+FFFD.
std::size_t utf8_sequence(std::string_view s, std::size_t i, std::size_t& bad) {
    const auto c = static_cast<unsigned char>(s[i]);
    bad = 1;
    if (c < 0x80) return 1;
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k < len; ++k) {
        if (i + k >= s.size()) return 0;
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (b < lo || b > hi) return 0;
        lo = 0x80;
        hi = 0xBF;
        bad = k + 1;
    }
    return len;
}

}  // namespace

bool repair_utf8(std::string_view in, std::string& out) {
    std::size_t bad = 0;
    std::size_t i = 0;
    while (i < in.size()) {
        const std::size_t n = utf8_sequence(in, i, bad);
        if (n == 0) break;
        i += n;
    }
    if (i == in.size()) return false;
    out.assign(in.substr(0, i));
    while (i < in.size()) {
        const std::size_t n = utf8_sequence(in, i, bad);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            i += bad;
        } else {
            out.append(in.substr(i, n));
            i += n;
        }
    }
    return true;
}

}  // namespace kestrin::url::detail

namespace kestrin::url {

std::string percent_decode(std::string_view input) {
    std::string out;
    out.reserve(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        const char c = input[i];
        if (c == '%' && i + 2 < input.size() && detail::is_ascii_hex(input[i + 1]) &&
            detail::is_ascii_hex(input[i + 2])) {
            out.push_back(static_cast<char>(detail::hex_value(input[i + 1]) * 16 +
                                            detail::hex_value(input[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace kestrin::url
