// The states between the scheme and the authority: a reference relative to the base, and the
// slashes before an authority. Included by parser.cpp only (see parser_state.hpp).
#pragma once

#include "parser_state.hpp"

namespace kestrin::url::detail {
namespace {

inline Outcome Parser::special_relative_or_authority_state(std::ptrdiff_t& p, int c, State& state) {
    if (c == '/' && at(p + 1) == '/') {
        state = State::special_authority_ignore_slashes;
        ++p;
    } else {
        state = State::relative;
        --p;
    }
    return std::nullopt;
}

inline Outcome Parser::path_or_authority_state(std::ptrdiff_t& p, int c, State& state) {
    if (c == '/') {
        state = State::authority;
    } else {
        state = State::path;
        --p;
    }
    return std::nullopt;
}

inline Outcome Parser::relative_state(std::ptrdiff_t& p, int c, State& state) {
    url.scheme = base->scheme;
    special = is_special_scheme(url.scheme);
    is_file = url.scheme == "file";
    if (c == '/' || (special && c == '\\')) {
        state = State::relative_slash;
    } else {
        copy_authority_from_base();
        url.path = base->path;
        url.query = base->query;
        if (c == '?') {
            url.query.emplace();
            state = State::query;
        } else if (c == '#') {
            url.fragment.emplace();
            state = State::fragment;
        } else if (c != eof) {
            url.query.reset();
            shorten_path(url, is_file);
            state = State::path;
            --p;
        }
    }
    return std::nullopt;
}

inline Outcome Parser::relative_slash_state(std::ptrdiff_t& p, int c, State& state) {
    if (special && (c == '/' || c == '\\')) {
        state = State::special_authority_ignore_slashes;
    } else if (c == '/') {
        state = State::authority;
    } else {
        copy_authority_from_base();
        state = State::path;
        --p;
    }
    return std::nullopt;
}

inline Outcome Parser::special_authority_slashes_state(std::ptrdiff_t& p, int c, State& state) {
    state = State::special_authority_ignore_slashes;
    if (c == '/' && at(p + 1) == '/') {
        ++p;
    } else {
        --p;
    }
    return std::nullopt;
}

inline Outcome Parser::special_authority_ignore_slashes_state(std::ptrdiff_t& p, int c, State& state) {
    if (c != '/' && c != '\\') {
        state = State::authority;
        --p;
    }
    return std::nullopt;
}

}  // namespace
}  // namespace kestrin::url::detail
