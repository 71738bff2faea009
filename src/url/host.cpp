// The host parser: IPv6 literals, IPv4 in all its number forms, opaque hosts
// of non-special URLs and domains (through domain_to_ascii).
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "internal.hpp"

namespace kestrin::url {
namespace {

using detail::hex_value;
using detail::is_ascii_digit;
using detail::is_ascii_hex;

// Parses an IPv6 literal (without brackets) into eight pieces.
std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view in) {
    std::uint16_t address[8]{};
    int piece = 0;
    int compress = -1;
    std::size_t p = 0;
    const std::size_t n = in.size();
    auto at = [&](std::size_t i) { return i < n ? static_cast<unsigned char>(in[i]) : -1; };

    if (at(p) == ':') {
        if (at(p + 1) != ':') return std::nullopt;
        p += 2;
        compress = ++piece;
    }
    while (at(p) != -1) {
        if (piece == 8) return std::nullopt;
        if (at(p) == ':') {
            if (compress != -1) return std::nullopt;
            ++p;
            compress = ++piece;
            continue;
        }
        unsigned value = 0;
        int length = 0;
        while (length < 4 && is_ascii_hex(at(p))) {
            value = value * 16 + static_cast<unsigned>(hex_value(at(p)));
            ++p;
            ++length;
        }
        if (at(p) == '.') {
            // An embedded IPv4 address fills the last two pieces.
            if (length == 0) return std::nullopt;
            p -= static_cast<std::size_t>(length);
            if (piece > 6) return std::nullopt;
            int numbers_seen = 0;
            while (at(p) != -1) {
                int ipv4_piece = -1;
                if (numbers_seen > 0) {
                    if (at(p) == '.' && numbers_seen < 4) {
                        ++p;
                    } else {
                        return std::nullopt;
                    }
                }
                if (!is_ascii_digit(at(p))) return std::nullopt;
                while (is_ascii_digit(at(p))) {
                    const int number = at(p) - '0';
                    if (ipv4_piece == -1) {
                        ipv4_piece = number;
                    } else if (ipv4_piece == 0) {
                        return std::nullopt;  // no leading zeros
                    } else {
                        ipv4_piece = ipv4_piece * 10 + number;
                    }
                    if (ipv4_piece > 255) return std::nullopt;
                    ++p;
                }
                address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) ++piece;
            }
            if (numbers_seen != 4) return std::nullopt;
            break;
        }
        if (at(p) == ':') {
            ++p;
            if (at(p) == -1) return std::nullopt;
        } else if (at(p) != -1) {
            return std::nullopt;
        }
        address[piece] = static_cast<std::uint16_t>(value);
        ++piece;
    }
    if (compress != -1) {
        int swaps = piece - compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(address[piece], address[compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return std::nullopt;
    }
    std::array<std::uint16_t, 8> pieces{};
    std::copy(std::begin(address), std::end(address), pieces.begin());
    return pieces;
}

// One part of an IPv4 address: decimal, 0x-hex or 0-octal. Values above
// 2^32 are clamped, which is all the caller needs to reject them.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view in) {
    if (in.empty()) return std::nullopt;
    unsigned radix = 10;
    if (in.size() >= 2 && in[0] == '0' && (in[1] == 'x' || in[1] == 'X')) {
        in.remove_prefix(2);
        radix = 16;
    } else if (in.size() >= 2 && in[0] == '0') {
        in.remove_prefix(1);
        radix = 8;
    }
    std::uint64_t value = 0;
    for (char ch : in) {
        const int c = static_cast<unsigned char>(ch);
        unsigned digit;
        if (radix == 16 && is_ascii_hex(c)) {
            digit = static_cast<unsigned>(hex_value(c));
        } else if (radix == 10 && is_ascii_digit(c)) {
            digit = static_cast<unsigned>(c - '0');
        } else if (radix == 8 && c >= '0' && c <= '7') {
            digit = static_cast<unsigned>(c - '0');
        } else {
            return std::nullopt;
        }
        value = value * radix + digit;
        if (value > 0xFFFFFFFFull) value = 0x100000000ull;
    }
    return value;
}

// Whether the last label is a number, which makes the whole host an IPv4
// address (or a failure) rather than a domain.
bool ends_in_number(std::string_view in) {
    if (!in.empty() && in.back() == '.') {
        in.remove_suffix(1);
        if (in.empty()) return false;
    }
    const std::size_t dot = in.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? in : in.substr(dot + 1);
    if (last.empty()) return false;
    bool all_digits = true;
    for (char c : last) all_digits = all_digits && is_ascii_digit(c);
    if (all_digits) return true;
    if (last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X')) {
        for (char c : last.substr(2)) {
            if (!is_ascii_hex(c)) return false;
        }
        return true;
    }
    return false;
}

std::optional<std::uint32_t> parse_ipv4(std::string_view in) {
    if (!in.empty() && in.back() == '.') {
        in.remove_suffix(1);  // one trailing dot is tolerated
    }
    std::uint64_t numbers[4];
    int count = 0;
    std::size_t start = 0;
    while (true) {
        if (count == 4) return std::nullopt;
        const std::size_t dot = in.find('.', start);
        const auto part = in.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        const auto number = parse_ipv4_number(part);
        if (!number) return std::nullopt;
        numbers[count++] = *number;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    for (int i = 0; i + 1 < count; ++i) {
        if (numbers[i] > 255) return std::nullopt;
    }
    if (numbers[count - 1] >= (1ull << (8 * (5 - count)))) return std::nullopt;
    std::uint64_t ipv4 = numbers[count - 1];
    for (int i = 0; i + 1 < count; ++i) ipv4 += numbers[i] << (8 * (3 - i));
    return static_cast<std::uint32_t>(ipv4);
}

}  // namespace

namespace detail {

std::optional<ErrorKind> parse_host_into(std::string_view input, bool is_opaque, Host& host) {
    if (!input.empty() && input.front() == '[') {
        if (input.size() < 2 || input.back() != ']') return ErrorKind::invalid_ipv6;
        const auto address = parse_ipv6(input.substr(1, input.size() - 2));
        if (!address) return ErrorKind::invalid_ipv6;
        host.kind = HostKind::ipv6;
        host.ipv6 = *address;
        return std::nullopt;
    }
    host.text.clear();
    if (is_opaque) {
        for (char c : input) {
            if (is_forbidden_host_char(static_cast<unsigned char>(c))) {
                return ErrorKind::invalid_domain_character;
            }
        }
        host.kind = input.empty() ? HostKind::empty : HostKind::opaque;
        append_encoded(host.text, input, c0_control);
        return std::nullopt;
    }
    std::optional<ErrorKind> error;
    if (input.find('%') == std::string_view::npos) {
        error = domain_to_ascii_into(input, host.text);
    } else {
        error = domain_to_ascii_into(percent_decode(input), host.text);
    }
    if (error) return error;
    if (ends_in_number(host.text)) {
        const auto address = parse_ipv4(host.text);
        if (!address) return ErrorKind::invalid_ipv4;
        host.kind = HostKind::ipv4;
        host.ipv4 = *address;
        host.text.clear();
        return std::nullopt;
    }
    host.kind = HostKind::domain;
    return std::nullopt;
}

}  // namespace detail

Result<Host> parse_host(std::string_view input, bool is_opaque) {
    Host host;
    if (const auto error = detail::parse_host_into(input, is_opaque, host)) return ParseError{*error};
    return host;
}

std::string serialize_host(const Host& host) {
    switch (host.kind) {
        case HostKind::none:
        case HostKind::empty:
            return {};
        case HostKind::domain:
        case HostKind::opaque:
            return host.text;
        case HostKind::ipv4: {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", host.ipv4 >> 24, (host.ipv4 >> 16) & 255,
                          (host.ipv4 >> 8) & 255, host.ipv4 & 255);
            return buf;
        }
        case HostKind::ipv6: {
            const std::uint16_t* pieces = host.ipv6.data();
            // Compress the first longest run of two or more zero pieces.
            int best = -1, best_len = 1;
            for (int i = 0; i < 8;) {
                int j = i;
                while (j < 8 && pieces[j] == 0) ++j;
                if (j - i > best_len) {
                    best = i;
                    best_len = j - i;
                }
                i = j == i ? i + 1 : j;
            }
            std::string out = "[";
            char buf[8];
            for (int i = 0; i < 8; ++i) {
                if (i == best) {
                    out += i == 0 ? "::" : ":";
                    i += best_len - 1;
                    continue;
                }
                std::snprintf(buf, sizeof buf, "%x", pieces[i]);
                out += buf;
                if (i != 7) out += ':';
            }
            out += ']';
            return out;
        }
    }
    return {};
}

bool same_host(const Host& a, const Host& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case HostKind::ipv4:
            return a.ipv4 == b.ipv4;
        case HostKind::ipv6:
            return a.ipv6 == b.ipv6;
        default:
            return a.text == b.text;
    }
}

}  // namespace kestrin::url
