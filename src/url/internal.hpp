// Helpers shared by the URL library's translation units; not installed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "url.hpp"

namespace kestrin::url::detail {

// Percent-encode sets of the WHATWG URL Standard, as bit masks over ASCII;
// every byte above 0x7E is in every set.
enum EncodeSet : std::uint8_t {
    c0_control = 1,
    fragment_set = 2,
    query_set = 4,
    special_query_set = 8,
    path_set = 16,
    userinfo_set = 32,
    component_set = 64,
};

// Bits beyond the encode sets, for the parser's scanning loops.
enum CharFlag : std::uint16_t {
    path_stop = 128,             // '/' or '\\': ends a path segment
    forbidden_domain = 256,      // forbidden domain code point
    authority_stop = 512,        // '@' and what ends an authority
    host_stop = 1024,            // ':', brackets and what ends a host
    opaque_path_stop = 2048,     // what an opaque path cannot take as it is
};

// One entry per byte: the encode sets that contain it and its CharFlags.
// Each set is the previous one plus a few characters, except that fragment
// and query branch off the C0 control set separately.
constexpr std::array<std::uint16_t, 256> make_char_table() {
    std::array<std::uint16_t, 256> t{};
    constexpr std::uint16_t all_sets = c0_control | fragment_set | query_set | special_query_set |
                                       path_set | userinfo_set | component_set;
    for (std::size_t c = 0; c < t.size(); ++c) {
        if (c < 0x20 || c > 0x7E) t[c] = all_sets;
    }
    auto add = [&t](std::string_view chars, std::uint16_t bits) {
        for (char ch : chars) t[static_cast<unsigned char>(ch)] |= bits;
    };
    constexpr std::uint16_t from_query = query_set | special_query_set | path_set | userinfo_set | component_set;
    add(" \"<>", fragment_set | from_query);
    add("`", fragment_set);
    add("#", from_query);
    add("'", special_query_set);
    add("?^`{}", path_set | userinfo_set | component_set);
    add("/:;=@[\\]|", userinfo_set | component_set);
    add("$%&+,", component_set);
    add("/\\", path_stop);
    add("@/?#\\", authority_stop);
    add(":[]/?#\\", host_stop);
    for (std::size_t c = 0; c < t.size(); ++c) {
        if (t[c] & c0_control) t[c] |= opaque_path_stop;
    }
    add("?# ", opaque_path_stop);
    for (std::size_t c = 0; c <= 0x20; ++c) t[c] |= forbidden_domain;
    add("#/:<>?@[\\]^|%\x7F", forbidden_domain);
    return t;
}

inline constexpr std::array<std::uint16_t, 256> char_table = make_char_table();

inline bool in_encode_set(unsigned char c, EncodeSet set) { return (char_table[c] & set) != 0; }

// Index of the first byte of s, from `from`, with any of `flags`; s.size() if none.
inline std::size_t find_flagged(std::string_view s, std::size_t from, unsigned flags) {
    const auto* data = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = from;
    for (; i + 4 <= n; i += 4) {
        if (char_table[data[i]] & flags) return i;
        if (char_table[data[i + 1]] & flags) return i + 1;
        if (char_table[data[i + 2]] & flags) return i + 2;
        if (char_table[data[i + 3]] & flags) return i + 3;
    }
    for (; i < n; ++i) {
        if (char_table[data[i]] & flags) return i;
    }
    return n;
}

// Appends `c`, percent-encoded when it is in `set`.
inline void append_encoded(std::string& out, unsigned char c, EncodeSet set) {
    if (!in_encode_set(c, set)) {
        out.push_back(static_cast<char>(c));
        return;
    }
    static constexpr char hex[] = "0123456789ABCDEF";
    const char escaped[3] = {'%', hex[c >> 4], hex[c & 15]};
    out.append(escaped, 3);
}

void append_encoded(std::string& out, std::string_view s, EncodeSet set);

inline bool is_ascii_alpha(int c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
inline bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }
inline bool is_ascii_hex(int c) {
    return is_ascii_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}
inline int hex_value(int c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }
inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool is_forbidden_host_char(unsigned char c);
inline bool is_forbidden_domain_char(unsigned char c) { return (char_table[c] & forbidden_domain) != 0; }

// The host parser and domain-to-ASCII writing into an existing record.
std::optional<ErrorKind> parse_host_into(std::string_view input, bool is_opaque, Host& host);
std::optional<ErrorKind> domain_to_ascii_into(std::string_view domain, std::string& out);

}  // namespace kestrin::url::detail
