// The path: its start, its segments with dot segments resolved as they are read, and the opaque
// path of URLs such as mailto: and data:. Included by parser.cpp only (see parser_state.hpp).
#pragma once

#include "parser_state.hpp"

namespace kestrin::url::detail {
namespace {

inline bool equals_ignore_case(std::string_view a, std::string_view lower) {
    if (a.size() != lower.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != lower[i]) return false;
    }
    return true;
}

inline bool is_single_dot(std::string_view s) { return s == "." || equals_ignore_case(s, "%2e"); }

inline bool is_double_dot(std::string_view s) {
    switch (s.size()) {
        case 2: return s == "..";
        case 4: return equals_ignore_case(s, ".%2e") || equals_ignore_case(s, "%2e.");
        case 6: return equals_ignore_case(s, "%2e%2e");
        default: return false;
    }
}

inline Outcome Parser::path_start_state(std::ptrdiff_t& p, int c, State& state) {
    if (special) {
        state = State::path;
        if (c != '/' && c != '\\') --p;
    } else if (c == '?') {
        url.query.emplace();
        state = State::query;
    } else if (c == '#') {
        url.fragment.emplace();
        state = State::fragment;
    } else if (c != eof) {
        state = State::path;
        if (c != '/') --p;
    }
    return std::nullopt;
}

inline Outcome Parser::path_state(std::ptrdiff_t& p, int c, State& state) {
    // One segment per visit: written straight into the path, then
    // taken back out if it is a dot segment.
    const auto n = static_cast<std::ptrdiff_t>(in.size());
    if (url.path.capacity() < 16 && n - p > 15) url.path.reserve(static_cast<std::size_t>(n - p) + 1);
    const std::size_t begin = url.path.size();
    url.path.push_back('/');
    while (true) {
        const std::ptrdiff_t run = p;
        p = static_cast<std::ptrdiff_t>(
            find_flagged(in, static_cast<std::size_t>(p), unsigned{path_set} | unsigned{path_stop}));
        url.path.append(in.data() + run, static_cast<std::size_t>(p - run));
        c = at(p);
        if (ends_part(c)) break;
        append_encoded(url.path, static_cast<unsigned char>(c), path_set);
        ++p;
    }
    const std::string_view segment = std::string_view(url.path).substr(begin + 1);
    const bool slash = c == '/' || (special && c == '\\');
    const bool maybe_dot = !segment.empty() && segment.size() <= 6 && (segment[0] == '.' || segment[0] == '%');
    if (maybe_dot && is_double_dot(segment)) {
        url.path.resize(begin);
        shorten_path(url, is_file);
        if (!slash) url.path.push_back('/');
    } else if (maybe_dot && is_single_dot(segment)) {
        url.path.resize(begin);
        if (!slash) url.path.push_back('/');
    } else if (is_file && begin == 0 && is_windows_drive_letter(segment)) {
        url.path[2] = ':';
    }
    if (c == '?') {
        url.query.emplace();
        state = State::query;
    } else if (c == '#') {
        url.fragment.emplace();
        state = State::fragment;
    }
    return std::nullopt;
}

inline Outcome Parser::opaque_path_state(std::ptrdiff_t& p, int c, State& state) {
    while (true) {
        const std::ptrdiff_t run = p;
        p = static_cast<std::ptrdiff_t>(find_flagged(in, static_cast<std::size_t>(p), opaque_path_stop));
        url.path.append(in.data() + run, static_cast<std::size_t>(p - run));
        c = at(p);
        if (c == eof || c == '?' || c == '#') break;
        if (c == ' ') {
            // A space before '?' or '#' is encoded so that it survives a re-parse.
            const int next = at(p + 1);
            url.path += (next == '?' || next == '#') ? "%20" : " ";
        } else {
            append_encoded(url.path, static_cast<unsigned char>(c), c0_control);
        }
        ++p;
    }
    if (c == '?') {
        url.query.emplace();
        state = State::query;
    } else if (c == '#') {
        url.fragment.emplace();
        state = State::fragment;
    }
    return std::nullopt;
}

}  // namespace
}  // namespace kestrin::url::detail
