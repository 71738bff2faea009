// The query and the fragment, each percent-encoded in runs. Included by parser.cpp only (see
// parser_state.hpp).
#pragma once

#include "parser_state.hpp"

namespace kestrin::url::detail {
namespace {

inline Outcome Parser::query_state(std::ptrdiff_t& p, int c, State& state) {
    const EncodeSet set = special ? special_query_set : query_set;
    const auto n = static_cast<std::ptrdiff_t>(in.size());
    std::string& query = *url.query;
    if (n - p > 15) query.reserve(static_cast<std::size_t>(n - p));
    while (true) {
        const std::ptrdiff_t run = p;
        p = static_cast<std::ptrdiff_t>(find_flagged(in, static_cast<std::size_t>(p), set));
        query.append(in.data() + run, static_cast<std::size_t>(p - run));
        c = at(p);
        if (c == eof || c == '#') break;
        append_encoded(query, static_cast<unsigned char>(c), set);
        ++p;
    }
    if (c == '#') {
        url.fragment.emplace();
        state = State::fragment;
    }
    return std::nullopt;
}

inline Outcome Parser::fragment_state(std::ptrdiff_t& p, int, State&) {
    // Everything up to the end; '#' is no delimiter here.
    append_encoded(*url.fragment, in.substr(static_cast<std::size_t>(p)), fragment_set);
    p = static_cast<std::ptrdiff_t>(in.size());
    return std::nullopt;
}

}  // namespace
}  // namespace kestrin::url::detail
