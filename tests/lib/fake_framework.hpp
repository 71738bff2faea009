#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "framework/app.hpp"

namespace kestrin::testing {

struct FakeFramework {
  std::set<std::string> windows;       // labels that exist
  std::set<std::string> failing;       // operations that report an error
  std::optional<framework::Monitor> monitor = framework::Monitor{0, 0, 1920, 1080, 1};
  std::vector<std::string> calls;
  framework::Context context;  // what framework::context answers
  std::filesystem::path downloads = "/home/pathologist/Downloads";

  void reset() { *this = FakeFramework{}; }
};

FakeFramework& fake();

// Thrown by the stand-in for stop(), which ends the process in the shell.
struct Stopped {};

}  // namespace kestrin::testing
