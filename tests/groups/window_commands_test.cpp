// The window and webview groups' portable part: which window a call is about, argument checks,
// the flags worked out from a window's definition, and the answers pages get, over a backend of
// the test's own (no display).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/core/commands/target.hpp"
#include "framework/core/commands/webview_commands.hpp"
#include "framework/core/commands/window_commands.hpp"

namespace kestrin::framework::commands {
namespace {

using nlohmann::json;

std::string error_of(const Result<json>& r) { return r.ok() ? "ok: " + r->dump() : r.error(); }

// One window whose answers the test sets; what the table asked of it is recorded.
struct FakeWindow {
  Point inner{10, 20};
  Size size{800, 600};
  std::optional<MonitorFacts> monitor;
  std::vector<MonitorFacts> all;
  std::optional<Point> cursor;
  ThemeFacts theme;
  std::map<WindowFlag, bool> flags;
  std::vector<bool> maximize_calls;
  std::vector<Point> asked_at;
  int devtools_toggles = 0;
};

class Queries final : public WindowQueries, public WebViewQueries {
 public:
  explicit Queries(FakeWindow& w) : w_(w) {}
  Point inner_position() override { return w_.inner; }
  Size inner_size() override { return w_.size; }
  Point outer_position() override { return {w_.inner.x - 1, w_.inner.y - 30}; }
  Size outer_size() override { return {w_.size.width + 2, w_.size.height + 31}; }
  std::optional<MonitorFacts> current_monitor() override { return w_.monitor; }
  std::optional<MonitorFacts> primary_monitor() override { return w_.monitor; }
  std::vector<MonitorFacts> monitors() override { return w_.all; }
  std::optional<MonitorFacts> monitor_at(Point point) override {
    w_.asked_at.push_back(point);
    return w_.monitor;
  }
  std::optional<Point> cursor_position() override { return w_.cursor; }
  ThemeFacts theme() override { return w_.theme; }
  std::string title() override { return "Title"; }
  long long scale_factor() override { return 2; }
  bool flag(WindowFlag which) override { return w_.flags[which]; }
  void set_maximized(bool maximized) override { w_.maximize_calls.push_back(maximized); }
  Point position() override { return {0, 24}; }
  Size size() override { return w_.size; }
  void toggle_devtools() override { ++w_.devtools_toggles; }

 private:
  FakeWindow& w_;
};

struct Backend {
  std::map<std::string, FakeWindow> windows{{"main", {}}, {"quick", {}}};
  Service window = window_service(
      {[this](const AppHandle&) { return labels(); },
       [this](const AppHandle&, const std::string& label) -> std::unique_ptr<WindowQueries> {
         auto it = windows.find(label);
         return it == windows.end() ? nullptr : std::make_unique<Queries>(it->second);
       }});
  Service webview = webview_service(
      {[this](const AppHandle&) { return labels(); },
       [this](const AppHandle&, const std::string& label) -> std::unique_ptr<WebViewQueries> {
         auto it = windows.find(label);
         return it == windows.end() ? nullptr : std::make_unique<Queries>(it->second);
       }});

  std::vector<std::string> labels() const {
    std::vector<std::string> out;
    for (const auto& [label, w] : windows) out.push_back(label);
    return out;
  }
  static CommandResult call(const Service& group, const std::string& command, json args = json::object()) {
    CommandCall c;
    c.command = command;
    c.args = std::move(args);
    c.window_label = c.webview_label = "main";
    return group.commands.at(command)(c);
  }
};

TEST(CommandTarget, LabelArgOrTheCallersWindow) {
  struct Case {
    json args;
    std::string expected;  // the label, or the error text
    bool ok;
  };
  const Case cases[] = {
      {json::object(), "main", true},
      {{{"label", nullptr}}, "main", true},
      {{{"label", "quick"}}, "quick", true},
      {{{"label", ""}}, "", true},
      {json::array(), "main", true},
      {{{"label", 5}}, "invalid args: label must be a string", false},
      {{{"label", json::array({"quick"})}}, "invalid args: label must be a string", false},
  };
  for (const Case& c : cases) {
    auto label = target_label(c.args, "main");
    ASSERT_EQ(label.ok(), c.ok) << c.args.dump();
    EXPECT_EQ(c.ok ? *label : label.error(), c.expected) << c.args.dump();
  }
  EXPECT_EQ(not_found("webview", "ghost"), "webview not found: ghost");
}

TEST(WindowCommands, EveryWindowCommandNamesItsTargetOrRefuses) {
  Backend b;
  for (const auto& [command, fn] : b.window.commands) {
    if (command == "get_all_windows") continue;
    json args = {{"label", "ghost"}, {"x", 0}, {"y", 0}};
    EXPECT_EQ(error_of(Backend::call(b.window, command, args)), "window not found: ghost") << command;
    args["label"] = 1;
    EXPECT_EQ(error_of(Backend::call(b.window, command, args)), "invalid args: label must be a string") << command;
  }
  for (const auto& [command, fn] : b.webview.commands) {
    if (command == "get_all_webviews") continue;
    EXPECT_EQ(error_of(Backend::call(b.webview, command, {{"label", "ghost"}})), "webview not found: ghost")
        << command;
  }
}

TEST(WindowCommands, FlagCommandsAskForTheirOwnFlag) {
  const std::pair<const char*, WindowFlag> names[] = {
      {"is_always_on_top", WindowFlag::always_on_top}, {"is_closable", WindowFlag::closable},
      {"is_decorated", WindowFlag::decorated},         {"is_enabled", WindowFlag::enabled},
      {"is_focused", WindowFlag::focused},             {"is_fullscreen", WindowFlag::fullscreen},
      {"is_maximizable", WindowFlag::maximizable},     {"is_maximized", WindowFlag::maximized},
      {"is_minimizable", WindowFlag::minimizable},     {"is_minimized", WindowFlag::minimized},
      {"is_resizable", WindowFlag::resizable},         {"is_visible", WindowFlag::visible},
  };
  for (const auto& [name, which] : names) {
    Backend b;
    b.windows["quick"].flags[which] = true;
    for (const auto& [other, other_flag] : names) {
      EXPECT_EQ(*Backend::call(b.window, other, {{"label", "quick"}}), json(other_flag == which))
          << other << " with only " << name << " set";
      EXPECT_EQ(*Backend::call(b.window, other), json(false)) << other << " on the caller";
    }
  }
}

TEST(WindowCommands, GeometryAndMonitorAnswers) {
  Backend b;
  MonitorFacts monitor{std::nullopt, {1920, 0}, {2560, 1440}, 2, {1920, 48}, {2560, 1392}};
  b.windows["main"].monitor = monitor;
  b.windows["main"].all = {monitor, MonitorFacts{"DELL", {0, 0}, {1920, 1080}, 1, {0, 0}, {1920, 1080}}};

  EXPECT_EQ(*Backend::call(b.window, "inner_position"), (json{{"x", 10}, {"y", 20}}));
  EXPECT_EQ(*Backend::call(b.window, "inner_size"), (json{{"width", 800}, {"height", 600}}));
  EXPECT_EQ(*Backend::call(b.window, "outer_position"), (json{{"x", 9}, {"y", -10}}));
  EXPECT_EQ(*Backend::call(b.window, "outer_size"), (json{{"width", 802}, {"height", 631}}));
  const json expected_monitor = {{"name", nullptr},
                                 {"position", {{"x", 1920}, {"y", 0}}},
                                 {"size", {{"width", 2560}, {"height", 1440}}},
                                 {"scaleFactor", 2},
                                 {"workArea",
                                  {{"position", {{"x", 1920}, {"y", 48}}},
                                   {"size", {{"width", 2560}, {"height", 1392}}}}}};
  EXPECT_EQ(*Backend::call(b.window, "current_monitor"), expected_monitor);
  EXPECT_EQ(*Backend::call(b.window, "primary_monitor"), expected_monitor);
  auto all = Backend::call(b.window, "available_monitors");
  ASSERT_TRUE(all.ok() && all->is_array() && all->size() == 2);
  EXPECT_EQ((*all)[0], expected_monitor);
  EXPECT_EQ((*all)[1]["name"], "DELL");
  EXPECT_EQ(*Backend::call(b.window, "current_monitor", {{"label", "quick"}}), json(nullptr));
  EXPECT_EQ(*Backend::call(b.window, "available_monitors", {{"label", "quick"}}), json::array());

  EXPECT_EQ(*Backend::call(b.window, "scale_factor"), json(2));
  EXPECT_EQ(*Backend::call(b.window, "title"), json("Title"));
  EXPECT_EQ(*Backend::call(b.window, "activity_name"), json(nullptr));
  EXPECT_EQ(*Backend::call(b.window, "scene_identifier"), json(nullptr));
  EXPECT_EQ(*Backend::call(b.window, "get_all_windows"), (json{"main", "quick"}));

  EXPECT_EQ(error_of(Backend::call(b.window, "cursor_position")), "no pointer device");
  b.windows["main"].cursor = Point{-5, 7};
  EXPECT_EQ(*Backend::call(b.window, "cursor_position"), (json{{"x", -5}, {"y", 7}}));
}

TEST(WindowCommands, MonitorFromPointChecksAndCutsItsPoint) {
  struct Case {
    json args;
    std::optional<Point> asked;  // none: refused
  };
  constexpr long long limit = 4611686018427387904LL;
  const Case cases[] = {
      {{{"x", 100}, {"y", -20}}, Point{100, -20}},
      {{{"x", 1.9}, {"y", -1.9}}, Point{1, -1}},
      {{{"x", 0u}, {"y", 0.0}}, Point{0, 0}},
      {{{"x", 1e300}, {"y", -1e300}}, Point{limit, -limit}},
      {{{"x", 1}}, std::nullopt},
      {{{"y", 1}}, std::nullopt},
      {{{"x", "1"}, {"y", 1}}, std::nullopt},
      {{{"x", 1}, {"y", nullptr}}, std::nullopt},
      {{{"x", true}, {"y", 1}}, std::nullopt},
      {json::object(), std::nullopt},
  };
  for (const Case& c : cases) {
    Backend b;
    auto answer = Backend::call(b.window, "monitor_from_point", c.args);
    if (!c.asked) {
      EXPECT_EQ(error_of(answer), "invalid args: x and y must be numbers") << c.args.dump();
      EXPECT_TRUE(b.windows["main"].asked_at.empty());
      continue;
    }
    ASSERT_TRUE(answer.ok()) << c.args.dump() << ": " << answer.error();
    EXPECT_EQ(*answer, json(nullptr));
    ASSERT_EQ(b.windows["main"].asked_at.size(), 1u);
    EXPECT_EQ(b.windows["main"].asked_at[0].x, c.asked->x) << c.args.dump();
    EXPECT_EQ(b.windows["main"].asked_at[0].y, c.asked->y) << c.args.dump();
  }
}

TEST(WindowCommands, ToggleMaximizeFlipsOnlyMaximizableWindows) {
  struct Case {
    bool maximizable, maximized;
    std::vector<bool> calls;
  };
  const Case cases[] = {{false, false, {}}, {false, true, {}}, {true, false, {true}}, {true, true, {false}}};
  for (const Case& c : cases) {
    Backend b;
    b.windows["main"].flags[WindowFlag::maximizable] = c.maximizable;
    b.windows["main"].flags[WindowFlag::maximized] = c.maximized;
    EXPECT_EQ(*Backend::call(b.window, "internal_toggle_maximize"), json(nullptr));
    EXPECT_EQ(b.windows["main"].maximize_calls, c.calls) << c.maximizable << c.maximized;
  }
}

TEST(WindowCommands, ThemeIsDarkByPreferenceOrByName) {
  const std::pair<ThemeFacts, const char*> cases[] = {
      {{false, "Adwaita"}, "light"},     {{true, "Adwaita"}, "dark"},
      {{false, "Adwaita:dark"}, "dark"}, {{false, "Adwaita-dark"}, "dark"},
      {{false, "Yaru-DARK"}, "dark"},    {{false, "Darkness"}, "light"},
      {{false, "dark"}, "light"},        {{false, "dark-Adwaita"}, "light"},
      {{false, ""}, "light"},            {{true, ""}, "dark"},
  };
  for (const auto& [theme, expected] : cases)
    EXPECT_EQ(theme_text(theme), expected) << theme.name << " " << theme.prefer_dark;
}

TEST(WindowCommands, FlagsFromTheDefinitionOrTheWindowKind) {
  WindowDefinition fixed;
  fixed.label = "main";
  fixed.minimizable = false;
  fixed.maximizable = false;
  fixed.always_on_top = true;
  WindowDefinition plain;
  plain.label = "quick";
  Context context;
  context.windows = {fixed, plain};
  ASSERT_EQ(definition_of(context, "main"), &context.windows[0]);
  ASSERT_EQ(definition_of(context, "quick"), &context.windows[1]);
  EXPECT_EQ(definition_of(context, "made-in-code"), nullptr);
  EXPECT_EQ(definition_of(context, "mai"), nullptr);

  const WindowDefinition* configured = &context.windows[0];
  const WindowDefinition* defaults = &context.windows[1];
  // The definition wins over the window's kind; windows made in code go by their kind.
  EXPECT_FALSE(minimizable(configured, true));
  EXPECT_TRUE(minimizable(defaults, false));
  EXPECT_TRUE(minimizable(nullptr, true));
  EXPECT_FALSE(minimizable(nullptr, false));
  // A fixed size is never maximisable, whatever else says it is.
  EXPECT_FALSE(maximizable(configured, true, true));
  EXPECT_TRUE(maximizable(defaults, false, true));
  EXPECT_FALSE(maximizable(defaults, true, false));
  EXPECT_TRUE(maximizable(nullptr, true, true));
  EXPECT_FALSE(maximizable(nullptr, false, true));
  EXPECT_FALSE(maximizable(nullptr, true, false));
  // On top by any of the three.
  EXPECT_TRUE(always_on_top(configured, false, false));
  EXPECT_FALSE(always_on_top(defaults, false, false));
  EXPECT_TRUE(always_on_top(defaults, true, false));
  EXPECT_TRUE(always_on_top(nullptr, false, true));
  EXPECT_FALSE(always_on_top(nullptr, false, false));
}

TEST(WebViewCommands, ViewsTheirRectanglesAndTheInspector) {
  Backend b;
  EXPECT_EQ(*Backend::call(b.webview, "get_all_webviews"),
            (json{{{"label", "main"}, {"windowLabel", "main"}}, {{"label", "quick"}, {"windowLabel", "quick"}}}));
  EXPECT_EQ(*Backend::call(b.webview, "webview_position"), (json{{"x", 0}, {"y", 24}}));
  b.windows["quick"].size = {300, 200};
  EXPECT_EQ(*Backend::call(b.webview, "webview_size", {{"label", "quick"}}), (json{{"width", 300}, {"height", 200}}));
  EXPECT_EQ(*Backend::call(b.webview, "internal_toggle_devtools", {{"label", "quick"}}), json(nullptr));
  EXPECT_EQ(b.windows["quick"].devtools_toggles, 1);
  EXPECT_EQ(b.windows["main"].devtools_toggles, 0);
  EXPECT_EQ(error_of(Backend::call(b.webview, "webview_size", {{"label", false}})),
            "invalid args: label must be a string");
}

}  // namespace
}  // namespace kestrin::framework::commands
