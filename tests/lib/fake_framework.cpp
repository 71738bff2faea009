// A stand-in for the framework's window functions: windows are labels, and every operation is
// recorded in order, so the shell's own logic can be checked without a display.
#include "fake_framework.hpp"

namespace kestrin::framework {

std::optional<Window> get_window(const AppHandle& app, std::string_view label) {
  testing::fake().calls.push_back("find " + std::string(label));
  if (!testing::fake().windows.count(std::string(label))) return std::nullopt;
  return Window{app, std::string(label)};
}

static Result<void> op(const char* name, const Window& window) {
  testing::fake().calls.push_back(std::string(name) + " " + window.label);
  if (testing::fake().failing.count(name)) return fail(std::string(name) + " failed");
  return success();
}

Result<void> show(const Window& window) { return op("show", window); }
Result<void> hide(const Window& window) { return op("hide", window); }
Result<void> unminimize(const Window& window) { return op("unminimize", window); }
Result<void> set_focus(const Window& window) { return op("focus", window); }

Result<void> set_position(const Window& window, double x, double y) {
  testing::fake().calls.push_back("move " + window.label + " " + std::to_string(int(x)) + " " + std::to_string(int(y)));
  if (testing::fake().failing.count("move")) return fail("move failed");
  return success();
}

Result<void> emit_to(const AppHandle&, std::string_view target, std::string_view event,
                     const nlohmann::json& payload) {
  testing::fake().calls.push_back("emit " + std::string(target) + " " + std::string(event) + " " + payload.dump());
  return success();
}

Result<Window> create_window(const AppHandle& app, const std::string& label, const url::Url& address,
                             const WindowAttributes&) {
  testing::fake().calls.push_back("create " + label + " " + address.href());
  if (testing::fake().failing.count("create")) return fail("create failed");
  testing::fake().windows.insert(label);
  return Window{app, label};
}

Result<std::optional<Monitor>> primary_monitor(const AppHandle&) {
  if (testing::fake().failing.count("monitor")) return fail("no monitor information");
  return testing::fake().monitor;
}

}  // namespace kestrin::framework

namespace kestrin::testing {

FakeFramework& fake() {
  static FakeFramework instance;
  return instance;
}

}  // namespace kestrin::testing
