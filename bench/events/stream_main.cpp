// The event-stream benchmark's program: the site's main window on the framework, and a native
// event source on a worker thread, the way the sign-in relay and the Fn-key detector send events
// from their threads. A line "stream <count> <per second> <payload bytes>" on standard input
// starts a stream of events "bench:tick" with payload {seq, sent (µs since the epoch), pad};
// "done" is written to standard output once the last one has been handed to the framework.
// Pages may also call "bench_echo": {data} is taken and null answered; {answer_bytes: n}
// answers a text of n bytes (the payload benchmark's two directions).
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "framework/api/app.hpp"
#include "shell/main_definition.hpp"

namespace fw = kestrin::framework;

namespace {

std::int64_t now_us() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

void stream(const fw::AppHandle& app, long count, long per_second, std::size_t pad_bytes) {
  const std::string pad(pad_bytes, 'x');
  const auto period = std::chrono::nanoseconds(1'000'000'000 / (per_second > 0 ? per_second : 1));
  auto next = std::chrono::steady_clock::now();
  for (long seq = 0; seq < count; ++seq) {
    std::this_thread::sleep_until(next);
    next += period;
    (void)fw::emit(app, "bench:tick", {{"seq", seq}, {"sent", now_us()}, {"pad", pad}});
  }
  std::printf("done\n");
  std::fflush(stdout);
}

void read_commands(fw::AppHandle app) {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string verb;
    long count = 0, per_second = 0;
    std::size_t pad = 0;
    words >> verb >> count >> per_second >> pad;
    if (verb == "stream") stream(app, count, per_second, pad);
  }
}

std::optional<fw::CommandResult> bench_echo(fw::CommandCall& call) {
  if (call.name != "bench_echo") return std::nullopt;
  if (auto size = call.args.find("answer_bytes"); size != call.args.end() && size->is_number_unsigned())
    return fw::CommandResult(nlohmann::json(std::string(size->get<std::size_t>(), 'x')));
  return fw::CommandResult(nlohmann::json(nullptr));
}

}  // namespace

int main() {
  auto context = fw::make_context();
  if (!context) {
    std::fprintf(stderr, "no context: %s\n", context.error().c_str());
    return 101;
  }
  fw::Builder builder;
  builder.context = std::move(context).value();
  builder.command_handler = bench_echo;
  builder.setup = [](const fw::AppHandle& app) -> kestrin::Result<void> {
    const fw::WindowDefinition* main = kestrin::find_main_definition(fw::context(app).windows);
    if (!main) return kestrin::fail("no main window in the configuration");
    auto window = fw::create_window(app, *main, {});
    if (!window) return kestrin::fail(window.error());
    // Lives for the process: it reads commands until standard input closes.
    std::thread(read_commands, app).detach();
    return kestrin::success();
  };
  auto app = fw::build(std::move(builder));
  if (!app) {
    std::fprintf(stderr, "%s\n", app.error().c_str());
    return 101;
  }
  fw::run(*app, [](const fw::AppHandle&, const fw::RunEvent&) {});
}
