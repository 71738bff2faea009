// The basic URL parser: the input cleaned, then the state machine run over it. The states, by
// group, are in the *_states.hpp headers.
#include <cstring>

#include "authority_states.hpp"
#include "base/utf8.hpp"
#include "file_states.hpp"
#include "internal.hpp"
#include "parser_state.hpp"
#include "path_states.hpp"
#include "query_states.hpp"
#include "relative_states.hpp"
#include "scheme_states.hpp"

namespace kestrin::url {

using namespace detail;

std::string_view error_text(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::empty_host: return "empty host";
        case ErrorKind::invalid_domain: return "invalid international domain name";
        case ErrorKind::invalid_port: return "invalid port number";
        case ErrorKind::invalid_ipv4: return "invalid IPv4 address";
        case ErrorKind::invalid_ipv6: return "invalid IPv6 address";
        case ErrorKind::invalid_domain_character: return "invalid domain character";
        case ErrorKind::relative_without_base: return "relative URL without a base";
        case ErrorKind::relative_with_opaque_base: return "relative URL with a cannot-be-a-base base";
    }
    return "invalid URL";
}

bool is_special_scheme(std::string_view s) {
    switch (s.size()) {
        case 2: return s == "ws";
        case 3: return s == "wss" || s == "ftp";
        case 4: return s == "http" || s == "file";
        case 5: return s == "https";
        default: return false;
    }
}

std::optional<std::uint16_t> default_port(std::string_view s) {
    if (s == "http" || s == "ws") return 80;
    if (s == "https" || s == "wss") return 443;
    if (s == "ftp") return 21;
    return std::nullopt;
}

namespace {

// The part that is left once leading and trailing C0 controls and spaces are
// stripped and tabs and newlines removed, with bytes that are not UTF-8 read
// as U+FFFD. Returns a view into `in` when nothing had to change in the
// middle (the usual case, found in one pass), else into `storage`.
std::string_view clean_input(std::string_view in, std::string& storage) {
    while (!in.empty() && static_cast<unsigned char>(in.front()) <= 0x20) in.remove_prefix(1);
    while (!in.empty() && static_cast<unsigned char>(in.back()) <= 0x20) in.remove_suffix(1);
    // Eight bytes at a time: a byte below 0x20 (tabs, newlines) or above 0x7F
    // sends the scan to the slow path.
    bool tab_or_newline = false;
    bool non_ascii = false;
    std::size_t i = 0;
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    for (; i + 8 <= in.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, in.data() + i, 8);
        if (((word - ones * 0x20) | word) & highs) break;
    }
    for (; i < in.size(); ++i) {
        const auto c = static_cast<unsigned char>(in[i]);
        tab_or_newline |= c == '\t' || c == '\n' || c == '\r';
        non_ascii |= c >= 0x80;
    }
    if (non_ascii) {
        const std::size_t valid = valid_utf8_prefix(in);
        if (valid != in.size()) {
            storage.assign(in.data(), valid);
            append_utf8_lossy(in.substr(valid), storage);
            in = storage;
        }
    }
    if (!tab_or_newline) return in;
    std::string out;
    out.reserve(in.size());
    for (const char c : in) {
        if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
    }
    storage = std::move(out);
    return storage;
}

}  // namespace

namespace detail {

// One step per visit of a state; most states read one byte, the ones that read runs (the
// authority, the host, a path segment, the query, the fragment) come back with `p` at their end.
Outcome Parser::run() {
    State state = State::scheme_start;
    const auto n = static_cast<std::ptrdiff_t>(in.size());
    for (std::ptrdiff_t p = 0; p <= n; ++p) {
        const int c = at(p);
        Outcome outcome;
        switch (state) {
            case State::scheme_start: outcome = scheme_start_state(p, c, state); break;
            case State::scheme: outcome = scheme_state(p, c, state); break;
            case State::no_scheme: outcome = no_scheme_state(p, c, state); break;
            case State::special_relative_or_authority: outcome = special_relative_or_authority_state(p, c, state); break;
            case State::path_or_authority: outcome = path_or_authority_state(p, c, state); break;
            case State::relative: outcome = relative_state(p, c, state); break;
            case State::relative_slash: outcome = relative_slash_state(p, c, state); break;
            case State::special_authority_slashes: outcome = special_authority_slashes_state(p, c, state); break;
            case State::special_authority_ignore_slashes: outcome = special_authority_ignore_slashes_state(p, c, state); break;
            case State::authority: outcome = authority_state(p, c, state); break;
            case State::host: outcome = host_state(p, c, state); break;
            case State::port: outcome = port_state(p, c, state); break;
            case State::file: outcome = file_state(p, c, state); break;
            case State::file_slash: outcome = file_slash_state(p, c, state); break;
            case State::file_host: outcome = file_host_state(p, c, state); break;
            case State::path_start: outcome = path_start_state(p, c, state); break;
            case State::path: outcome = path_state(p, c, state); break;
            case State::opaque_path: outcome = opaque_path_state(p, c, state); break;
            case State::query: outcome = query_state(p, c, state); break;
            case State::fragment: outcome = fragment_state(p, c, state); break;
        }
        if (outcome) return outcome;
    }
    return std::nullopt;
}

}  // namespace detail

Result<Url> parse(std::string_view input, const Url* base) {
    std::string storage;
    // Parsed in place, so that the URL is not moved on its way out.
    Result<Url> result;
    Parser parser{clean_input(input, storage), base, result.value(), {}};
    if (auto error = parser.run()) return *error;
    return result;
}

}  // namespace kestrin::url
