// Origins as the own-site test uses them: tuples, blob: inner URLs, opaque
// identities.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "url/url.hpp"

namespace {

namespace url = kestrin::url;

url::Origin origin_of(std::string_view input) {
    const auto u = url::parse(input);
    EXPECT_TRUE(u) << input << ": " << (u ? "" : u.error().text());
    return u ? url::origin(u.value()) : url::Origin{};
}

constexpr std::string_view site = "https://kestrin.example/app/";

struct SiteCase {
    std::string_view address;
    bool same;
};

void PrintTo(const SiteCase& c, std::ostream* os) { *os << '"' << c.address << '"'; }

class OwnSite : public testing::TestWithParam<SiteCase> {};

TEST_P(OwnSite, SameOriginAsTheSite) {
    EXPECT_EQ(url::same_origin(origin_of(GetParam().address), origin_of(site)), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(
    SiteAddress, OwnSite,
    testing::Values(
        SiteCase{"https://kestrin.example/", true},
        SiteCase{"https://kestrin.example/other/page?q=1#f", true},
        SiteCase{"https://user:pw@kestrin.example/", true},
        SiteCase{"https://kestrin.example:443/", true},    // default port spelled out
        SiteCase{"HTTPS://KESTRIN.Example/", true},        // capitals
        SiteCase{"https://kestrin.example./", false},      // the trailing dot is another domain
        SiteCase{"http://kestrin.example/", false},        // other scheme, other default port
        SiteCase{"https://kestrin.example:8443/", false},
        SiteCase{"https://app.kestrin.example/", false},   // sub-domain
        SiteCase{"https://example/", false},
        SiteCase{"https://93.184.216.34/", false},         // a domain never equals an address
        SiteCase{"blob:https://kestrin.example/3b1c-77aa", true},
        SiteCase{"blob:https://kestrin.example:443/3b1c", true},
        SiteCase{"blob:https://elsewhere.example/3b1c", false},
        SiteCase{"blob:kestrin.example/3b1c", false},      // path is not an absolute URL
        SiteCase{"blob:", false},
        SiteCase{"about:blank", false},                    // opaque: about: passes by its scheme, not here
        SiteCase{"data:text/html,hi", false},
        SiteCase{"file:///home/u/report.pdf", false},
        SiteCase{"kestrin://localhost/", false}));

TEST(Origin, HostsCompareByKind) {
    EXPECT_TRUE(url::same_origin(origin_of("https://127.0.0.1/"), origin_of("https://0x7f.0.0.1:443/")));
    EXPECT_TRUE(url::same_origin(origin_of("https://[::1]/"), origin_of("https://[0:0::1]/")));
    EXPECT_TRUE(url::same_origin(origin_of("wss://h/"), origin_of("wss://h:443/")));
    EXPECT_FALSE(url::same_origin(origin_of("https://[::7f00:1]/"), origin_of("https://127.0.0.1/")));
    EXPECT_FALSE(url::same_origin(origin_of("https://localhost/"), origin_of("https://127.0.0.1/")));
    EXPECT_FALSE(url::same_origin(origin_of("ws://h/"), origin_of("http://h/")));  // same port, other scheme
}

struct SerializeCase {
    std::string_view address;
    std::string_view serialized;
};

void PrintTo(const SerializeCase& c, std::ostream* os) { *os << '"' << c.address << '"'; }

class OriginSerialization : public testing::TestWithParam<SerializeCase> {};

TEST_P(OriginSerialization, SerializesTupleOrNull) {
    const auto o = origin_of(GetParam().address);
    EXPECT_EQ(url::serialize(o), GetParam().serialized);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OriginSerialization,
    testing::Values(
        SerializeCase{"https://kestrin.example:443/x", "https://kestrin.example"},
        SerializeCase{"https://kestrin.example:8443/x", "https://kestrin.example:8443"},
        SerializeCase{"http://127.0.0.1:5180/", "http://127.0.0.1:5180"},
        SerializeCase{"https://[::1]:8443/", "https://[::1]:8443"},
        SerializeCase{"ftp://h:21/", "ftp://h"},
        SerializeCase{"ws://h:81/", "ws://h:81"},
        SerializeCase{"https://b\xC3\xBC" "cher.example/", "https://xn--bcher-kva.example"},
        // blob: takes its inner URL's origin, by the same table, at any depth.
        SerializeCase{"blob:https://kestrin.example/id", "https://kestrin.example"},
        SerializeCase{"blob:http://h:8080/id", "http://h:8080"},
        SerializeCase{"blob:wss://h/id", "wss://h"},
        SerializeCase{"blob:blob:https://h/id", "https://h"},
        SerializeCase{"blob:https://h/id?q#f", "https://h"},
        SerializeCase{"blob:file:///tmp/x", "null"},
        SerializeCase{"blob:about:blank", "null"},
        SerializeCase{"blob:d3958f5c-0777-0845-9dcf-2cb28783acaf", "null"},
        SerializeCase{"about:srcdoc", "null"},
        SerializeCase{"data:,x", "null"},
        SerializeCase{"file:///etc/hosts", "null"},
        SerializeCase{"sc://h:1/", "null"}));

TEST(OpaqueOrigin, EachComputationIsANewIdentityEqualToNothing) {
    const auto u = url::parse("about:blank").value();
    const auto a = url::origin(u);
    const auto b = url::origin(u);
    EXPECT_TRUE(a.opaque);
    EXPECT_NE(a.opaque_id, b.opaque_id);
    EXPECT_FALSE(url::same_origin(a, b));
    EXPECT_FALSE(url::same_origin(a, a));
    const auto tuple = origin_of("https://kestrin.example/");
    EXPECT_FALSE(url::same_origin(a, tuple));
    EXPECT_FALSE(url::same_origin(tuple, a));
}

TEST(OpaqueOrigin, IdentitiesStayUniqueAcrossThreads) {
    constexpr std::size_t threads = 8, per_thread = 2000;
    std::vector<std::vector<std::uint64_t>> ids(threads);
    {
        std::vector<std::jthread> workers;
        for (std::size_t t = 0; t < threads; ++t) {
            workers.emplace_back([&ids, t] {
                const auto u = url::parse("data:,x").value();
                for (std::size_t i = 0; i < per_thread; ++i) ids[t].push_back(url::origin(u).opaque_id);
            });
        }
    }
    std::set<std::uint64_t> all;
    for (const auto& list : ids) all.insert(list.begin(), list.end());
    EXPECT_EQ(all.size(), threads * per_thread);
}

}  // namespace
