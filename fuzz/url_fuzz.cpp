// libFuzzer target for the URL parser: every input either fails or yields a
// URL whose href parses again to the same href; the same holds for the input
// resolved against a base, and computing an origin never goes wrong.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string_view>

#include "url/url.hpp"

namespace {

namespace url = kestrin::url;

void check_round_trip(const url::Url& u, std::string_view input) {
    const std::string href = u.href();
    const auto again = url::parse(href);
    if (!again || again->href() != href) {
        std::fprintf(stderr, "href does not round-trip\ninput: %.*s\nhref:  %s\nagain: %s\n",
                     static_cast<int>(input.size()), input.data(), href.c_str(),
                     again ? again->href().c_str() : std::string(again.error().text()).c_str());
        std::abort();
    }
    (void)url::serialize(url::origin(u));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (const auto u = url::parse(input)) check_round_trip(u.value(), input);

    static const url::Url bases[] = {
        url::parse("https://user:pw@kestrin.example:8443/app/index.html?q#f").value(),
        url::parse("file:///C:/dir/file").value(),
        url::parse("sc://h/a/b").value(),
        url::parse("mailto:a@b").value(),
    };
    for (const auto& base : bases) {
        if (const auto u = url::parse(input, &base)) check_round_trip(u.value(), input);
    }
    (void)url::parse_host(input, size % 2 == 0);
    return 0;
}
