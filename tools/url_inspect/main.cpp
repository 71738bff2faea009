// url-inspect: reads lines "input" or "input<TAB>base" from standard input and
// prints, per line, the URL's components as the browser's URL API spells them,
// or {"error": "<text>"}.
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "url/url.hpp"

namespace {

namespace url = kestrin::url;

nlohmann::json describe(const url::Url& u) {
    nlohmann::json out = nlohmann::json::object();
    for (auto& [name, value] : url::api_components(u)) out[std::string(name)] = std::move(value);
    out["origin"] = url::serialize(url::origin(u));
    return out;
}

nlohmann::json inspect(std::string_view line) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
        auto parsed = url::parse(line);
        if (!parsed) return {{"error", std::string(parsed.error().text())}};
        return describe(parsed.value());
    }
    auto base = url::parse(line.substr(tab + 1));
    if (!base) return {{"error", std::string(base.error().text())}};
    auto parsed = url::parse(line.substr(0, tab), &base.value());
    if (!parsed) return {{"error", std::string(parsed.error().text())}};
    return describe(parsed.value());
}

}  // namespace

int main() {
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The parser only yields ASCII, but a line is untrusted input: replace
        // any byte that is not UTF-8 rather than let the serializer throw.
        std::cout << inspect(line).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    }
    return 0;
}
