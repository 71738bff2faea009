// Parse throughput of kestrin::url::parse against libcurl's curl_url_set and
// GLib's g_uri_parse, on the same corpus of addresses the shell meets.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <glib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "url/url.hpp"

namespace {

enum Group { all, site_pages, oauth, blob, idn, ip_hosts };

// The corpus, by kind of address.
const std::vector<std::string>& corpus(Group group) {
    static const std::vector<std::vector<std::string>> groups = [] {
        std::string state(96, 'a');
        for (std::size_t i = 0; i < state.size(); ++i) state[i] = "abcdefghijklmnopqrstuvwxyz0123456789"[i * 7 % 36];
        std::vector<std::vector<std::string>> g(6);
        g[site_pages] = {
            "https://kestrin.example/",
            "https://kestrin.example/app/",
            "https://kestrin.example/app/quick",
            "https://kestrin.example/app/cases/2024-0173/report?section=histology#findings",
            "https://kestrin.example/app/cases/2024-0173/slides/12/annotations?zoom=40&x=1834&y=992",
            "https://kestrin.example:443/static/js/main.4f9c1e2b.chunk.js",
            "http://127.0.0.1:5180/",
            "http://127.0.0.1:5180/quick?dev=1",
            "mailto:support@kestrin.example",
            "https://docs.kestrin.example/guide/reporting/lung#templates",
        };
        g[oauth] = {
            "https://accounts.example.com/o/oauth2/v2/auth?client_id=1234567890-abcdefghij.apps.example"
            "&redirect_uri=http%3A%2F%2F127.0.0.1%3A49152%2Fcallback&response_type=code"
            "&scope=openid%20email%20profile&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"
            "&code_challenge_method=S256&state=" + state + "&prompt=select_account&access_type=offline",
            "http://127.0.0.1:49152/callback?state=" + state +
                "&code=4%2F0AY0e-g7Xq1b2c3d4e5f6g7h8i9j0k1l2m3n4o5p6q7r8s9t0u&scope=email%20profile%20openid"
                "&authuser=0&hd=kestrin.example&prompt=consent",
            "https://login.example.org/common/oauth2/v2.0/authorize?client_id=6731de76-14a6-49ae-97bc-6eba6914391e"
            "&response_type=code&redirect_uri=http%3A%2F%2Flocalhost%3A53682%2F&response_mode=query"
            "&scope=offline_access%20user.read&state=" + state + "&nonce=" + state.substr(0, 32),
        };
        g[blob] = {
            "blob:https://kestrin.example/3f2c7a9e-51b4-4c8e-9d0a-7b6e2f1c4d58",
            "blob:https://kestrin.example/0b7d6c1a-2e3f-4a5b-8c9d-0e1f2a3b4c5d",
        };
        g[idn] = {
            "https://b\xC3\xBC" "cher.example/katalog/lunge",
            "https://\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80.\xD1\x80\xD1\x84/",
            "https://m\xC3\xBCnchen-klinik.de/pathologie/befund?id=77",
        };
        g[ip_hosts] = {
            "http://192.168.10.24:8080/api/v1/health",
            "http://10.0.0.1/",
            "https://[2001:db8:85a3::8a2e:370:7334]:8443/oauth/callback",
            "http://[::1]:5180/quick",
        };
        for (std::size_t k = site_pages; k <= ip_hosts; ++k) g[all].insert(g[all].end(), g[k].begin(), g[k].end());
        return g;
    }();
    return groups[group];
}

// With repetitions, the fastest run is the one least disturbed by the rest
// of the machine.
double min_of(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void report(benchmark::State& state, const std::vector<std::string>& urls) {
    std::size_t bytes = 0;
    for (const auto& u : urls) bytes += u.size();
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(urls.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

void BM_kestrin_parse(benchmark::State& state) {
    const auto& urls = corpus(static_cast<Group>(state.range(0)));
    for (auto _ : state) {
        for (const auto& u : urls) {
            auto parsed = kestrin::url::parse(u);
            benchmark::DoNotOptimize(parsed);
        }
    }
    report(state, urls);
}

void BM_kestrin_parse_href(benchmark::State& state) {
    const auto& urls = corpus(static_cast<Group>(state.range(0)));
    for (auto _ : state) {
        for (const auto& u : urls) {
            auto parsed = kestrin::url::parse(u);
            if (parsed) {
                auto href = parsed->href();
                benchmark::DoNotOptimize(href);
            }
        }
    }
    report(state, urls);
}

void BM_curl_url_set(benchmark::State& state) {
    const auto& urls = corpus(static_cast<Group>(state.range(0)));
    CURLU* handle = curl_url();
    for (auto _ : state) {
        for (const auto& u : urls) {
            // Each set re-parses into the handle, replacing its previous parts.
            auto rc = curl_url_set(handle, CURLUPART_URL, u.c_str(), CURLU_NON_SUPPORT_SCHEME);
            benchmark::DoNotOptimize(rc);
        }
    }
    curl_url_cleanup(handle);
    report(state, urls);
}

void BM_g_uri_parse(benchmark::State& state) {
    const auto& urls = corpus(static_cast<Group>(state.range(0)));
    for (auto _ : state) {
        for (const auto& u : urls) {
            GUri* uri = g_uri_parse(u.c_str(), G_URI_FLAGS_NONE, nullptr);
            benchmark::DoNotOptimize(uri);
            if (uri != nullptr) g_uri_unref(uri);
        }
    }
    report(state, urls);
}

// Arguments: 0 all, 1 site pages, 2 OAuth redirects, 3 blob, 4 IDN hosts, 5 IP hosts.
#define URL_BENCH(fn) BENCHMARK(fn)->DenseRange(all, ip_hosts)->ComputeStatistics("min", min_of)
URL_BENCH(BM_kestrin_parse);
URL_BENCH(BM_kestrin_parse_href);
URL_BENCH(BM_curl_url_set);
URL_BENCH(BM_g_uri_parse);

}  // namespace

BENCHMARK_MAIN();
