// Origins of URLs and their comparison, the ground of the shell's own-site test.
#include <atomic>

#include "internal.hpp"

namespace kestrin::url {
namespace {

std::atomic<std::uint64_t> opaque_counter{0};

Origin new_opaque_origin() {
    Origin o;
    o.opaque = true;
    o.opaque_id = opaque_counter.fetch_add(1, std::memory_order_relaxed) + 1;
    return o;
}

bool has_tuple_origin(std::string_view scheme) {
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp";
}

}  // namespace

Origin origin(const Url& url) {
    // A blob: URL's origin is that of the URL it wraps, by these same rules; a
    // loop rather than recursion keeps "blob:blob:..." chains off the stack.
    Url inner;
    const Url* u = &url;
    while (u->scheme == "blob") {
        auto parsed = parse(u->path);
        if (!parsed) return new_opaque_origin();
        inner = std::move(parsed.value());
        u = &inner;
    }
    if (!has_tuple_origin(u->scheme)) return new_opaque_origin();
    Origin o;
    o.opaque = false;
    o.scheme = u->scheme;
    o.host = u->host;
    o.port = u->port ? *u->port : default_port(u->scheme).value_or(0);
    return o;
}

bool same_origin(const Origin& a, const Origin& b) {
    if (a.opaque || b.opaque) return false;
    return a.port == b.port && a.scheme == b.scheme && same_host(a.host, b.host);
}

std::string serialize(const Origin& o) {
    if (o.opaque) return "null";
    std::string out = o.scheme;
    out += "://";
    out += serialize_host(o.host);
    if (o.port != default_port(o.scheme)) {
        out += ':';
        out += std::to_string(o.port);
    }
    return out;
}

}  // namespace kestrin::url
