// The parser's first states: the scheme, or the decision that there is none and the input is
// relative to the base. Included by parser.cpp only (see parser_state.hpp).
#pragma once

#include "parser_state.hpp"

namespace kestrin::url::detail {
namespace {

inline bool is_scheme_char(int c) { return is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.'; }

inline Outcome Parser::scheme_start_state(std::ptrdiff_t& p, int c, State& state) {
    if (is_ascii_alpha(c)) {
        buffer.push_back(ascii_lower(static_cast<char>(c)));
        state = State::scheme;
    } else {
        state = State::no_scheme;
        --p;
    }
    return std::nullopt;
}

inline Outcome Parser::scheme_state(std::ptrdiff_t& p, int c, State& state) {
    while (is_scheme_char(c)) c = at(++p);
    if (c == ':') {
        // The scheme start state took the first letter already.
        url.scheme.assign(in.data(), static_cast<std::size_t>(p));
        for (char& ch : url.scheme) ch = ascii_lower(ch);
        buffer.clear();
        special = is_special_scheme(url.scheme);
        is_file = url.scheme == "file";
        if (is_file) {
            state = State::file;
        } else if (special && base != nullptr && base->scheme == url.scheme) {
            state = State::special_relative_or_authority;
        } else if (special) {
            state = State::special_authority_slashes;
        } else if (at(p + 1) == '/') {
            state = State::path_or_authority;
            ++p;
        } else {
            url.opaque_path = true;
            state = State::opaque_path;
        }
    } else {
        buffer.clear();
        state = State::no_scheme;
        p = -1;  // start over without a scheme
    }
    return std::nullopt;
}

inline Outcome Parser::no_scheme_state(std::ptrdiff_t& p, int c, State& state) {
    if (base == nullptr) return ParseError{ErrorKind::relative_without_base};
    if (base->opaque_path && c != '#') return ParseError{ErrorKind::relative_with_opaque_base};
    if (base->opaque_path) {
        url.scheme = base->scheme;
        url.opaque_path = true;
        url.path = base->path;
        url.query = base->query;
        url.fragment.emplace();
        state = State::fragment;
    } else if (base->scheme != "file") {
        state = State::relative;
        --p;
    } else {
        state = State::file;
        --p;
    }
    return std::nullopt;
}

}  // namespace
}  // namespace kestrin::url::detail
