// The shell's logic over the framework's core on the headless backend: an application whose
// windows are pages in memory, with the quick page listening for the events the shell sends it.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "framework/backends/headless/headless.hpp"

namespace kestrin::testing {

using Calls = std::vector<std::string>;

// What stop() threw: the shell's start failure.
struct Stopped {
  std::string message;
};

struct HeadlessApp {
  framework::AppHandle app;
  framework::headless::Headless* backend = nullptr;

  explicit HeadlessApp(framework::Builder builder = {}) : app(framework::headless::make_app(std::move(builder))) {
    backend = &framework::headless::backend_of(app);
  }
  ~HeadlessApp() { framework::headless::close(app); }
  HeadlessApp(const HeadlessApp&) = delete;
  HeadlessApp& operator=(const HeadlessApp&) = delete;

  // Windows that exist, hidden, with their pages listening for `events`; the log starts empty.
  void open(const std::set<std::string>& labels, const std::vector<std::string>& events = {}) {
    auto base = url::parse("https://h.example/");
    for (const std::string& label : labels) {
      auto address = url::parse(label, &base.value());
      framework::WindowAttributes attributes;
      attributes.visible = false;
      (void)framework::create_window(app, label, address.value(), attributes);
      for (const std::string& event : events) framework::headless::listen(app, label, event);
    }
    (void)backend->take_log();
  }

  Calls log() { return backend->take_log(); }
};

}  // namespace kestrin::testing
