// The authority: user information, host and port. Included by parser.cpp only (see
// parser_state.hpp).
#pragma once

#include "parser_state.hpp"

namespace kestrin::url::detail {
namespace {

inline Outcome Parser::authority_state(std::ptrdiff_t& p, int c, State& state) {
    // Userinfo ends at the last '@' before the host; every earlier
    // '@' belongs to it, encoded.
    std::ptrdiff_t start = p;
    for (;; c = at(++p)) {
        p = static_cast<std::ptrdiff_t>(find_flagged(in, static_cast<std::size_t>(p), authority_stop));
        c = at(p);
        if (c == '@') {
            std::string& target = password_token_seen ? url.password : url.username;
            if (at_sign_seen) target += "%40";
            at_sign_seen = true;
            for (const char ch : in.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(p - start))) {
                if (ch == ':' && !password_token_seen) {
                    password_token_seen = true;
                    continue;
                }
                append_encoded(password_token_seen ? url.password : url.username,
                               static_cast<unsigned char>(ch), userinfo_set);
            }
            start = p + 1;
        } else if (ends_part(c)) {
            break;
        }
    }
    if (at_sign_seen && p == start) return ParseError{ErrorKind::empty_host};
    p = start - 1;
    state = State::host;
    return std::nullopt;
}

inline Outcome Parser::host_state(std::ptrdiff_t& p, int c, State& state) {
    const std::ptrdiff_t start = p;
    for (;; c = at(++p)) {
        p = static_cast<std::ptrdiff_t>(find_flagged(in, static_cast<std::size_t>(p), host_stop));
        c = at(p);
        if (c == ':' && !inside_brackets) break;
        if (ends_part(c)) break;
        if (c == '[') inside_brackets = true;
        if (c == ']') inside_brackets = false;
    }
    const auto text = in.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(p - start));
    if (c == ':') {
        if (text.empty()) return ParseError{ErrorKind::empty_host};
        state = State::port;
    } else {
        if (special && text.empty()) return ParseError{ErrorKind::empty_host};
        state = State::path_start;
        --p;
    }
    if (const auto error = parse_host_into(text, !special, url.host)) return ParseError{*error};
    return std::nullopt;
}

inline Outcome Parser::port_state(std::ptrdiff_t& p, int c, State& state) {
    if (is_ascii_digit(c)) {
        buffer.push_back(static_cast<char>(c));
    } else if (ends_part(c)) {
        if (!buffer.empty()) {
            std::uint32_t value = 0;
            for (char d : buffer) {
                value = value * 10 + static_cast<std::uint32_t>(d - '0');
                if (value > 65535) return ParseError{ErrorKind::invalid_port};
            }
            const auto def = default_port(url.scheme);
            if (def && *def == value) {
                url.port.reset();
            } else {
                url.port = static_cast<std::uint16_t>(value);
            }
            buffer.clear();
        }
        state = State::path_start;
        --p;
    } else {
        return ParseError{ErrorKind::invalid_port};
    }
    return std::nullopt;
}

}  // namespace
}  // namespace kestrin::url::detail
