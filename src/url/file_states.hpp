// The states of file: URLs, with their host and drive letters. Included by parser.cpp only (see
// parser_state.hpp).
#pragma once

#include "parser_state.hpp"

namespace kestrin::url::detail {
namespace {

inline Outcome Parser::file_state(std::ptrdiff_t& p, int c, State& state) {
    url.scheme = "file";
    special = true;
    is_file = true;
    url.host = Host{HostKind::empty, {}, 0, {}};
    if (c == '/' || c == '\\') {
        state = State::file_slash;
    } else if (base != nullptr && base->scheme == "file") {
        url.host = base->host;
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
            if (!starts_with_windows_drive_letter(in.substr(static_cast<std::size_t>(p)))) {
                shorten_path(url, is_file);
            } else {
                url.path.clear();
            }
            state = State::path;
            --p;
        }
    } else {
        state = State::path;
        --p;
    }
    return std::nullopt;
}

inline Outcome Parser::file_slash_state(std::ptrdiff_t& p, int c, State& state) {
    if (c == '/' || c == '\\') {
        state = State::file_host;
    } else {
        if (base != nullptr && base->scheme == "file") {
            url.host = base->host;
            if (!starts_with_windows_drive_letter(in.substr(static_cast<std::size_t>(p))) &&
                base->path.size() >= 3 && base->path[0] == '/' &&
                is_normalized_windows_drive_letter(std::string_view(base->path).substr(1, 2)) &&
                (base->path.size() == 3 || base->path[3] == '/')) {
                url.path.append(base->path, 0, 3);
            }
        }
        state = State::path;
        --p;
    }
    return std::nullopt;
}

inline Outcome Parser::file_host_state(std::ptrdiff_t& p, int c, State& state) {
    const std::ptrdiff_t start = p;
    while (!(c == eof || c == '/' || c == '\\' || c == '?' || c == '#')) c = at(++p);
    const auto text = in.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(p - start));
    if (is_windows_drive_letter(text)) {
        // A drive letter, not a host: the path takes it, from its start.
        state = State::path;
        p = start - 1;
    } else if (text.empty()) {
        url.host = Host{HostKind::empty, {}, 0, {}};
        state = State::path_start;
        --p;
    } else {
        if (const auto error = parse_host_into(text, false, url.host)) return ParseError{*error};
        if (url.host.kind == HostKind::domain && url.host.text == "localhost") {
            url.host.kind = HostKind::empty;
            url.host.text.clear();
        }
        state = State::path_start;
        --p;
    }
    return std::nullopt;
}

}  // namespace
}  // namespace kestrin::url::detail
