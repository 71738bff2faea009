// kestrin::url — the WHATWG URL Standard's parsing, serialization, reference
// resolution and origins, for the shell's site boundary, quick panel and
// sign-in relay.
//
// Everything here is pure and keeps no state except the process-wide counter
// that gives opaque origins their identities (atomic), so every function may
// be called from any thread. Failures are values; nothing throws.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"

namespace kestrin::url {

// ---------------------------------------------------------------- errors

enum class ErrorKind {
    empty_host,                 // "empty host"
    invalid_domain,             // "invalid international domain name"
    invalid_port,               // "invalid port number"
    invalid_ipv4,               // "invalid IPv4 address"
    invalid_ipv6,               // "invalid IPv6 address"
    invalid_domain_character,   // "invalid domain character"
    relative_without_base,      // "relative URL without a base"
    relative_with_opaque_base,  // "relative URL with a cannot-be-a-base base"
};

// The fixed text of each kind; the sign-in relay hands these to pages verbatim.
std::string_view error_text(ErrorKind kind);

struct ParseError {
    ErrorKind kind;
    std::string_view text() const { return error_text(kind); }
};

// A value or the reason there is none: test with ok(), then read value() or
// error() (the ParseError).
template <class T>
using Result = kestrin::Result<T, ParseError>;

// ---------------------------------------------------------------- data model

enum class HostKind {
    none,    // no host at all (mailto:x, data:..., web+x:/p)
    empty,   // the empty host (file:///p, sc://)
    domain,  // a registrable name, ASCII lower case after IDNA processing
    ipv4,
    ipv6,
    opaque,  // the host of a non-special URL, percent-encoded as written
};

struct Host {
    HostKind kind = HostKind::none;
    std::string text;                       // domain or opaque host
    std::uint32_t ipv4 = 0;                 // host byte order
    std::array<std::uint16_t, 8> ipv6{};    // pieces, most significant first
};

// Dotted-quad, bracketed compressed IPv6, or the text; "" for none/empty.
std::string serialize_host(const Host& host);

// Kinds equal only to their own kind; addresses compare by value.
bool same_host(const Host& a, const Host& b);

struct Url {
    Url() noexcept {}  // user-provided, so value-initialization skips zero-filling

    std::string scheme;              // lower case, without ':'
    std::string username;            // percent-encoded
    std::string password;            // percent-encoded
    Host host;
    std::optional<std::uint16_t> port;  // never the scheme's default port
    // The path: when opaque_path it is the opaque text (mailto:, data:, blob:);
    // otherwise the serialized list of segments, "" or "/seg/seg".
    bool opaque_path = false;
    std::string path;
    std::optional<std::string> query;     // without '?'
    std::optional<std::string> fragment;  // without '#'

    std::string href() const;

    // The browser URL API's accessors, same meaning and spelling.
    std::string protocol() const;     // "https:"
    std::string host_port() const;    // URL.host: "example.org:8080"
    std::string hostname() const;     // URL.hostname
    std::string port_text() const;    // URL.port: "" or "8080"
    std::string pathname() const;     // URL.pathname
    std::string search() const;       // "" or "?q"
    std::string hash() const;         // "" or "#f"

    // The path as a list of segments (empty for an opaque path).
    std::vector<std::string_view> segments() const;
};

// The components as the browser's URL API names and spells them, in its order: href, protocol,
// username, password, host, hostname, port, pathname, search, hash.
std::vector<std::pair<std::string_view, std::string>> api_components(const Url& url);

// ---------------------------------------------------------------- parsing

// The basic URL parser. With a base, `input` is a reference resolved against
// it (so reference resolution is parse(ref, &base)). Input is taken as UTF-8;
// byte sequences that are not UTF-8 are read as U+FFFD.
Result<Url> parse(std::string_view input, const Url* base = nullptr);

bool is_special_scheme(std::string_view scheme);
// 80, 443, 21 ...; nullopt for schemes without one (file: included).
std::optional<std::uint16_t> default_port(std::string_view scheme);

// The host parser; `is_opaque` is true for hosts of non-special URLs.
Result<Host> parse_host(std::string_view input, bool is_opaque = false);

// The domain-to-ASCII step (UTS #46, non-transitional, CheckBidi, CheckJoiners,
// no STD3 rules, hyphen and DNS-length errors ignored).
Result<std::string> domain_to_ascii(std::string_view domain);

// Percent-decoding of bytes: "%41" becomes "A"; malformed escapes stay as is.
std::string percent_decode(std::string_view input);

// ---------------------------------------------------------------- origins

struct Origin {
    bool opaque = true;
    std::uint64_t opaque_id = 0;  // distinct for every opaque origin computed
    std::string scheme;           // tuple origins only
    Host host;
    std::uint16_t port = 0;       // explicit port, else the scheme's default
};

// Tuple for http, https, ws, wss and ftp. blob: takes the origin of the URL
// that its path parses to, by these same rules; everything else is opaque,
// each call drawing a new identity.
Origin origin(const Url& url);

// Tuple origins equal by scheme, host (by kind) and port. An opaque origin
// equals nothing, not even itself.
bool same_origin(const Origin& a, const Origin& b);

// "https://example.org", "http://example.org:8080"; "null" when opaque.
std::string serialize(const Origin& origin);

}  // namespace kestrin::url
