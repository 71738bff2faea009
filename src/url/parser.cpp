// The basic URL parser state machine and URL serialization.
#include <cstring>

#include "base/utf8.hpp"
#include "internal.hpp"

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

constexpr int eof = -1;

bool is_scheme_char(int c) { return is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.'; }

bool is_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_ascii_alpha(s[0]) && s[1] == ':';
}

bool starts_with_windows_drive_letter(std::string_view s) {
    return s.size() >= 2 && is_windows_drive_letter(s.substr(0, 2)) &&
           (s.size() == 2 || s[2] == '/' || s[2] == '\\' || s[2] == '?' || s[2] == '#');
}

bool equals_ignore_case(std::string_view a, std::string_view lower) {
    if (a.size() != lower.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != lower[i]) return false;
    }
    return true;
}

bool is_single_dot(std::string_view s) { return s == "." || equals_ignore_case(s, "%2e"); }

bool is_double_dot(std::string_view s) {
    switch (s.size()) {
        case 2: return s == "..";
        case 4: return equals_ignore_case(s, ".%2e") || equals_ignore_case(s, "%2e.");
        case 6: return equals_ignore_case(s, "%2e%2e");
        default: return false;
    }
}

// Removes the last path segment, except a file: URL's lone drive letter.
void shorten_path(Url& url, bool is_file) {
    if (is_file && url.path.size() == 3 && url.path[0] == '/' &&
        is_normalized_windows_drive_letter(std::string_view(url.path).substr(1))) {
        return;
    }
    const std::size_t slash = url.path.rfind('/');
    if (slash != std::string::npos) url.path.resize(slash);
}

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
    std::string_view remaining_after(std::ptrdiff_t i) const {
        const auto from = static_cast<std::size_t>(i + 1);
        return from <= in.size() ? in.substr(from) : std::string_view{};
    }

    void copy_authority_from_base() {
        url.username = base->username;
        url.password = base->password;
        url.host = base->host;
        url.port = base->port;
    }

    std::optional<ParseError> run();
};

std::optional<ParseError> Parser::run() {
    State state = State::scheme_start;
    const auto n = static_cast<std::ptrdiff_t>(in.size());
    for (std::ptrdiff_t p = 0; p <= n; ++p) {
        int c = at(p);
        switch (state) {
            case State::scheme_start:
                if (is_ascii_alpha(c)) {
                    buffer.push_back(ascii_lower(static_cast<char>(c)));
                    state = State::scheme;
                } else {
                    state = State::no_scheme;
                    --p;
                }
                break;

            case State::scheme:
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
                break;

            case State::no_scheme:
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
                break;

            case State::special_relative_or_authority:
                if (c == '/' && at(p + 1) == '/') {
                    state = State::special_authority_ignore_slashes;
                    ++p;
                } else {
                    state = State::relative;
                    --p;
                }
                break;

            case State::path_or_authority:
                if (c == '/') {
                    state = State::authority;
                } else {
                    state = State::path;
                    --p;
                }
                break;

            case State::relative:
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
                break;

            case State::relative_slash:
                if (special && (c == '/' || c == '\\')) {
                    state = State::special_authority_ignore_slashes;
                } else if (c == '/') {
                    state = State::authority;
                } else {
                    copy_authority_from_base();
                    state = State::path;
                    --p;
                }
                break;

            case State::special_authority_slashes:
                state = State::special_authority_ignore_slashes;
                if (c == '/' && at(p + 1) == '/') {
                    ++p;
                } else {
                    --p;
                }
                break;

            case State::special_authority_ignore_slashes:
                if (c != '/' && c != '\\') {
                    state = State::authority;
                    --p;
                }
                break;

            case State::authority: {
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
                    } else if (c == eof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
                        break;
                    }
                }
                if (at_sign_seen && p == start) return ParseError{ErrorKind::empty_host};
                p = start - 1;
                state = State::host;
                break;
            }

            case State::host: {
                const std::ptrdiff_t start = p;
                for (;; c = at(++p)) {
                    p = static_cast<std::ptrdiff_t>(find_flagged(in, static_cast<std::size_t>(p), host_stop));
                    c = at(p);
                    if (c == ':' && !inside_brackets) break;
                    if (c == eof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) break;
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
                break;
            }

            case State::port:
                if (is_ascii_digit(c)) {
                    buffer.push_back(static_cast<char>(c));
                } else if (c == eof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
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
                break;

            case State::file:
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
                break;

            case State::file_slash:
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
                break;

            case State::file_host: {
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
                break;
            }

            case State::path_start:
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
                break;

            case State::path: {
                // One segment per visit: written straight into the path, then
                // taken back out if it is a dot segment.
                if (url.path.capacity() < 16 && n - p > 15) url.path.reserve(static_cast<std::size_t>(n - p) + 1);
                const std::size_t begin = url.path.size();
                url.path.push_back('/');
                while (true) {
                    const std::ptrdiff_t run = p;
                    p = static_cast<std::ptrdiff_t>(
                        find_flagged(in, static_cast<std::size_t>(p), unsigned{path_set} | unsigned{path_stop}));
                    url.path.append(in.data() + run, static_cast<std::size_t>(p - run));
                    c = at(p);
                    if (c == eof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) break;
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
                break;
            }

            case State::opaque_path:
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
                break;

            case State::query: {
                const EncodeSet set = special ? special_query_set : query_set;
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
                break;
            }

            case State::fragment:
                // Everything up to the end; '#' is no delimiter here.
                append_encoded(*url.fragment, in.substr(static_cast<std::size_t>(p)), fragment_set);
                p = n;
                break;
        }
    }
    return std::nullopt;
}

}  // namespace

Result<Url> parse(std::string_view input, const Url* base) {
    std::string storage;
    // Parsed in place, so that the URL is not moved on its way out.
    Result<Url> result;
    Parser parser{clean_input(input, storage), base, result.value(), {}};
    if (auto error = parser.run()) return *error;
    return result;
}

// ---------------------------------------------------------------- serialization

std::string Url::href() const {
    std::string out;
    out.reserve(scheme.size() + username.size() + password.size() + host.text.size() + path.size() +
                (query ? query->size() + 1 : 0) + (fragment ? fragment->size() + 1 : 0) + 16);
    out += scheme;
    out += ':';
    if (host.kind != HostKind::none) {
        out += "//";
        if (!username.empty() || !password.empty()) {
            out += username;
            if (!password.empty()) {
                out += ':';
                out += password;
            }
            out += '@';
        }
        out += serialize_host(host);
        if (port) {
            out += ':';
            out += std::to_string(*port);
        }
    } else if (!opaque_path && path.size() > 1 && path[0] == '/' && path[1] == '/') {
        // Keeps an empty first segment from being read back as an authority.
        out += "/.";
    }
    out += path;
    if (query) {
        out += '?';
        out += *query;
    }
    if (fragment) {
        out += '#';
        out += *fragment;
    }
    return out;
}

std::string Url::protocol() const { return scheme + ":"; }

std::string Url::host_port() const {
    std::string out = serialize_host(host);
    if (port) {
        out += ':';
        out += std::to_string(*port);
    }
    return out;
}

std::string Url::hostname() const { return serialize_host(host); }

std::string Url::port_text() const { return port ? std::to_string(*port) : std::string(); }

std::string Url::pathname() const { return path; }

std::string Url::search() const { return query && !query->empty() ? "?" + *query : std::string(); }

std::string Url::hash() const { return fragment && !fragment->empty() ? "#" + *fragment : std::string(); }

std::vector<std::string_view> Url::segments() const {
    std::vector<std::string_view> out;
    if (opaque_path) return out;
    std::string_view rest = path;
    while (!rest.empty()) {
        rest.remove_prefix(1);  // the '/' that starts every segment
        const std::size_t slash = rest.find('/');
        out.push_back(rest.substr(0, slash));
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash);
    }
    return out;
}

}  // namespace kestrin::url
