// URL serialization and the browser URL API's accessors.
#include "internal.hpp"

namespace kestrin::url {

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
