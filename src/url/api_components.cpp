#include "url/url.hpp"

namespace kestrin::url {

std::vector<std::pair<std::string_view, std::string>> api_components(const Url& u) {
    return {
        {"href", u.href()},
        {"protocol", u.protocol()},
        {"username", u.username},
        {"password", u.password},
        {"host", u.host_port()},
        {"hostname", u.hostname()},
        {"port", u.port_text()},
        {"pathname", u.pathname()},
        {"search", u.search()},
        {"hash", u.hash()},
    };
}

}  // namespace kestrin::url
