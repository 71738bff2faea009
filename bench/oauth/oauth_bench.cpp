// Sign-in relay benchmarks: a whole page-mode sign-in (start, the browser's arrival, the page's
// callback, the event), many listeners at once, and the request-head parser on its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "oauth/oauth.hpp"
#include "oauth/request_head.hpp"
#include "oauth/socket.hpp"

namespace {

using namespace kestrin::oauth;
using Clock = std::chrono::steady_clock;

// Events by payload, with a way to wait for a number of them.
struct Events {
  std::mutex mutex;
  std::condition_variable arrived;
  std::map<std::string, int> by_payload;
  std::size_t count = 0;

  EventSink sink() {
    return [this](const std::string& event, const std::string& payload) {
      std::lock_guard lock(mutex);
      if (event == "oauth://url") ++by_payload[payload];
      ++count;
      arrived.notify_all();
    };
  }
  bool wait_for(std::size_t n) {
    std::unique_lock lock(mutex);
    return arrived.wait_for(lock, std::chrono::seconds(20), [&] { return count >= n; });
  }
};

// Sends a request and reads the answer until the listener closes the connection.
bool request(std::uint16_t port, const std::string& bytes, std::string* answer = nullptr) {
  auto connection = connect_to_loopback(port);
  if (!connection || !write_all(*connection, bytes)) return false;
  std::array<char, 4096> buffer;
  for (;;) {
    auto count = read_once(*connection, buffer);
    if (!count || *count == 0) return true;
    if (answer) answer->append(buffer.data(), *count);
  }
}

double percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  auto at = static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1));
  return samples[at];
}

void BM_PageModeSignIn(benchmark::State& state) {
  Events events;
  EventSink sink = events.sink();
  std::vector<double> micros;
  for (auto _ : state) {
    auto began = Clock::now();
    auto port = start(nullptr, sink);
    if (!port) {
      state.SkipWithError(port.error().c_str());
      break;
    }
    std::string host = "Host: 127.0.0.1:" + std::to_string(*port) + "\r\n";
    std::string arrival = "http://127.0.0.1:" + std::to_string(*port) + "/?code=4%2F0Ab&state=s";
    std::string page;
    std::size_t before = events.count;
    bool ok = request(*port,
                      "GET /?code=4%2F0Ab&state=s HTTP/1.1\r\n" + host +
                          "Accept: text/html\r\nUser-Agent: bench\r\n\r\n",
                      &page) &&
              request(*port, "GET /cb HTTP/1.1\r\n" + host + "Full-Url: " + arrival + "\r\n\r\n") &&
              events.wait_for(before + 1);
    if (!ok || page.rfind("HTTP/1.1 200 OK\r\n", 0) != 0) {
      state.SkipWithError("sign-in did not complete");
      break;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - began).count());
  }
  state.counters["p50_us"] = percentile(micros, 0.50);
  state.counters["p99_us"] = percentile(micros, 0.99);
}
BENCHMARK(BM_PageModeSignIn)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Many sign-ins in flight: every listener started first, then each captured once in redirect
// mode. Fails unless each port sends exactly one event.
void BM_ManyListeners(benchmark::State& state) {
  const auto listeners = static_cast<std::size_t>(state.range(0));
  const nlohmann::json config = {{"redirect_uri", "https://site.example/signed-in"}};
  for (auto _ : state) {
    Events events;
    std::vector<std::uint16_t> ports;
    for (std::size_t i = 0; i < listeners; ++i) {
      auto port = start(config, events.sink());
      if (!port) {
        state.SkipWithError(port.error().c_str());
        return;
      }
      ports.push_back(*port);
    }
    for (std::uint16_t port : ports) {
      if (!request(port, "GET /cb?code=" + std::to_string(port) + " HTTP/1.1\r\n\r\n")) {
        state.SkipWithError("request failed");
        return;
      }
    }
    if (!events.wait_for(listeners)) {
      state.SkipWithError("events missing");
      return;
    }
    std::lock_guard lock(events.mutex);
    for (std::uint16_t port : ports) {
      std::string p = std::to_string(port);
      if (events.by_payload["http://127.0.0.1:" + p + "/cb?code=" + p] != 1) {
        state.SkipWithError("a listener did not send exactly one event");
        return;
      }
    }
    if (events.count != listeners) state.SkipWithError("extra events");
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(listeners));
}
BENCHMARK(BM_ManyListeners)->Arg(500)->UseRealTime()->Unit(benchmark::kMillisecond);

// A browser's navigation request, as the listener sees it on arrival.
void BM_ParseRequestHead(benchmark::State& state) {
  const std::string head =
      "GET /?state=af0ifjsldkj&code=4%2F0AbUR2VOyqvR7tKbJqZt1w&scope=email%20openid HTTP/1.1\r\n"
      "Host: 127.0.0.1:51234\r\n"
      "Connection: keep-alive\r\n"
      "sec-ch-ua: \"Chromium\";v=\"156\", \"Not.A/Brand\";v=\"99\"\r\n"
      "sec-ch-ua-mobile: ?0\r\n"
      "sec-ch-ua-platform: \"Linux\"\r\n"
      "Upgrade-Insecure-Requests: 1\r\n"
      "User-Agent: Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
      "Chrome/156.0.0.0 Safari/537.36\r\n"
      "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/avif,image/webp,"
      "*/*;q=0.8\r\n"
      "Sec-Fetch-Site: cross-site\r\n"
      "Sec-Fetch-Mode: navigate\r\n"
      "Sec-Fetch-Dest: document\r\n"
      "Referer: https://accounts.example/\r\n"
      "Accept-Encoding: gzip, deflate, br, zstd\r\n"
      "Accept-Language: en-GB,en;q=0.9\r\n"
      "\r\n";
  for (auto _ : state) {
    RequestHead parsed = parse_request_head(head);
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(head.size()));
}
BENCHMARK(BM_ParseRequestHead);

}  // namespace

BENCHMARK_MAIN();
