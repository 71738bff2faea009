// The guard's decision per navigation: own_page on typical targets, alone (the guard receives
// a parsed URL) and together with parsing the target.
#include <benchmark/benchmark.h>

#include <string>

#include "shell/own_page.hpp"

namespace {

using kestrin::own_page;
namespace url = kestrin::url;

const url::Url& site() {
  static const url::Url parsed = url::parse("https://app.kestrin.corvanta.health/").value();
  return parsed;
}

const char* const targets[] = {
    "https://app.kestrin.corvanta.health/reports/42",
    "https://app.kestrin.corvanta.health/reports/42?tab=summary&page=2#findings",
    "https://www.example.org/guidelines/lung.html",
    "about:blank",
    "blob:https://app.kestrin.corvanta.health/3f6c1a0e-5b1d-4c1e-9a57-2f0d3c8b9e41",
};
const char* const names[] = {"site_page", "site_page_query", "outside_https", "about_blank",
                             "blob_on_site"};

void own_page_alone(benchmark::State& state) {
  const url::Url target = url::parse(targets[state.range(0)]).value();
  for (auto _ : state) benchmark::DoNotOptimize(own_page(target, site()));
  state.SetLabel(names[state.range(0)]);
}

void parse_and_own_page(benchmark::State& state) {
  const std::string text = targets[state.range(0)];
  for (auto _ : state) {
    const auto target = url::parse(text);
    benchmark::DoNotOptimize(target.ok() && own_page(target.value(), site()));
  }
  state.SetLabel(names[state.range(0)]);
}

BENCHMARK(own_page_alone)->DenseRange(0, 4);
BENCHMARK(parse_and_own_page)->DenseRange(0, 4);

}  // namespace

BENCHMARK_MAIN();
