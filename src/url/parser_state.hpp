// The basic URL parser's record and states, shared by the headers of its state groups
// (scheme_states.hpp, relative_states.hpp, authority_states.hpp, file_states.hpp,
// path_states.hpp, query_states.hpp). Only parser.cpp includes them: the state functions are
// its own (an unnamed namespace), each called from one place in the parse loop and always
// inlined there, so the loop compiles to one function as the single switch did. Left to itself
// the compiler keeps the biggest states out of line, and the loop's position and state then live
// in memory rather than in registers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "internal.hpp"

namespace kestrin::url::detail {
namespace {

enum class State {
    scheme_start,
    scheme,
    no_scheme,
    special_relative_or_authority,
    path_or_authority,
    relative,
    relative_slash,
    special_authority_slashes,
    special_authority_ignore_slashes,
    authority,
    host,
    port,
    file,
    file_slash,
    file_host,
    path_start,
    path,
    opaque_path,
    query,
    fragment,
};

// What at() reads past the end of the input.
inline constexpr int eof = -1;

// A state's outcome: nothing to go on, an error to stop parsing.
using Outcome = std::optional<ParseError>;

// One parse: the input, the base, the URL being written and what the states remember between
// them. Each state function reads the byte `c` at position `p`, may move `p` (the loop then
// steps one past it, so "--p" reads the same byte again in the next state) and sets `state`.
struct Parser {
    std::string_view in;
    const Url* base;
    Url& url;
    std::string buffer;
    bool at_sign_seen = false;
    bool inside_brackets = false;
    bool password_token_seen = false;
    bool special = false;
    bool is_file = false;

    int at(std::ptrdiff_t i) const {
        return i >= 0 && static_cast<std::size_t>(i) < in.size() ? static_cast<unsigned char>(in[static_cast<std::size_t>(i)]) : eof;
    }

    void copy_authority_from_base() {
        url.username = base->username;
        url.password = base->password;
        url.host = base->host;
        url.port = base->port;
    }

    // Whether `c` ends the authority, the host, the port or a path segment here.
    bool ends_part(int c) const { return c == eof || c == '/' || c == '?' || c == '#' || (special && c == '\\'); }

    Outcome run();

    // scheme_states.hpp
    [[gnu::always_inline]] Outcome scheme_start_state(std::ptrdiff_t& p, int c, State& state);
    [[gnu::always_inline]] Outcome scheme_state(std::ptrdiff_t& p, int c, State& state);
    [[gnu::always_inline]] Outcome no_scheme_state(std::ptrdiff_t& p, int c, State& state);
    // relative_states.hpp
    [[gnu::always_inline]] Outcome special_relative_or_authority_state(std::ptrdiff_t& p, int c, State& state);
    [[gnu::always_inline]] Outcome path_or_authority_state(std::ptrdiff_t& p, int c, State& state);
    [[gnu::always_inline]] Outcome relative_state(std::ptrdiff_t& p, int c, State& state);
    [[gnu::always_inline]] Outcome relative_slash_state(std::ptrdiff_t& p, int c, State& state);
    [[gnu::always_inline]] Outcome special_authority_slashes_state(std::ptrdiff_t& p, int c, State& state);
    [[gnu::always_inline]] Outcome special_authority_ignore_slashes_state(std::ptrdiff_t& p, int c, State& state);
    // authority_states.hpp
    [[gnu::always_inline]] Outcome authority_state(std::ptrdiff_t& p, int c, State& state);
    [[gnu::always_inline]] Outcome host_state(std::ptrdiff_t& p, int c, State& state);
    [[gnu::always_inline]] Outcome port_state(std::ptrdiff_t& p, int c, State& state);
    // file_states.hpp
    [[gnu::always_inline]] Outcome file_state(std::ptrdiff_t& p, int c, State& state);
    [[gnu::always_inline]] Outcome file_slash_state(std::ptrdiff_t& p, int c, State& state);
    [[gnu::always_inline]] Outcome file_host_state(std::ptrdiff_t& p, int c, State& state);
    // path_states.hpp
    [[gnu::always_inline]] Outcome path_start_state(std::ptrdiff_t& p, int c, State& state);
    [[gnu::always_inline]] Outcome path_state(std::ptrdiff_t& p, int c, State& state);
    [[gnu::always_inline]] Outcome opaque_path_state(std::ptrdiff_t& p, int c, State& state);
    // query_states.hpp
    [[gnu::always_inline]] Outcome query_state(std::ptrdiff_t& p, int c, State& state);
    [[gnu::always_inline]] Outcome fragment_state(std::ptrdiff_t& p, int c, State& state);
};

// ---------------------------------------------------------------- rules of several states

inline bool is_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

inline bool is_normalized_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_ascii_alpha(s[0]) && s[1] == ':';
}

inline bool starts_with_windows_drive_letter(std::string_view s) {
    return s.size() >= 2 && is_windows_drive_letter(s.substr(0, 2)) &&
           (s.size() == 2 || s[2] == '/' || s[2] == '\\' || s[2] == '?' || s[2] == '#');
}

// Removes the last path segment, except a file: URL's lone drive letter.
inline void shorten_path(Url& url, bool is_file) {
    if (is_file && url.path.size() == 3 && url.path[0] == '/' &&
        is_normalized_windows_drive_letter(std::string_view(url.path).substr(1))) {
        return;
    }
    const std::size_t slash = url.path.rfind('/');
    if (slash != std::string::npos) url.path.resize(slash);
}

}  // namespace
}  // namespace kestrin::url::detail
