// The shell's own decisions: the page-command dispatcher, the main window's lifecycle, the quick
// panel's creation, placement and shortcut handler, and finding the main definition; over the
// framework's core on the headless backend, so what the shell asks is what the windows and pages
// get.
#include <gtest/gtest.h>

#include <memory>

#include "headless_app.hpp"
#include "shell/dispatcher.hpp"
#include "shell/main_definition.hpp"
#include "shell/main_window.hpp"
#include "shell/quick_panel.hpp"

namespace kestrin {
namespace {

using testing::Calls;

class ShellLogic : public ::testing::Test {
 protected:
  // A new application each time: windows, failures and the log start empty.
  testing::HeadlessApp& reset() {
    shell = std::make_unique<testing::HeadlessApp>();
    return *shell;
  }
  void SetUp() override { reset(); }
  std::unique_ptr<testing::HeadlessApp> shell;

  std::optional<framework::CommandResult> call(const std::string& name) {
    framework::CommandCall c;
    c.app = shell->app;
    c.name = name;
    c.command = name;
    return dispatch(c);
  }
};

TEST_F(ShellLogic, CommandsAnswerNullWhateverTheirWindowOperationsDid) {
  struct Case {
    const char* name;
    std::set<std::string> windows;
    std::set<std::string> failing;
    Calls calls;
  };
  const Case cases[] = {
      {"show_main", {"main", "quick"}, {}, {"unminimize main", "show main", "focus main"}},
      // Each step is issued even when the one before it failed.
      {"show_main", {"main"}, {"unminimize", "show"}, {"unminimize main", "show main", "focus main"}},
      {"show_main", {}, {}, {}},
      {"hide_quick", {"main", "quick"}, {}, {"hide quick"}},
      {"hide_quick", {"main", "quick"}, {"hide"}, {"hide quick"}},
      {"hide_quick", {"main"}, {}, {}},
  };
  for (const Case& c : cases) {
    reset().open(c.windows);
    shell->backend->failing = c.failing;
    auto answer = call(c.name);
    ASSERT_TRUE(answer.has_value()) << c.name;
    ASSERT_TRUE(answer->ok()) << c.name;
    EXPECT_TRUE(answer->value().is_null());
    EXPECT_EQ(shell->log(), c.calls) << c.name;
  }
}

TEST_F(ShellLogic, OtherNamesAreNotHandled) {
  shell->open({"main", "quick"});
  for (const char* name : {"Show_main", "show_main ", "SHOW_MAIN", "hide_Quick", "show", "", "plugin:app|name"}) {
    EXPECT_FALSE(call(name).has_value()) << name;
  }
  EXPECT_EQ(shell->log(), Calls{});
}

TEST_F(ShellLogic, OnlyTheMainWindowsCloseIsTurnedIntoAHide) {
  struct Case {
    const char* label;
    framework::WindowEventKind kind;
    bool prevented;
    Calls calls;
  };
  const Case cases[] = {
      {"main", framework::WindowEventKind::close_requested, true, {"hide main"}},
      {"quick", framework::WindowEventKind::close_requested, false, {}},
      {"Main", framework::WindowEventKind::close_requested, false, {}},
      {"main", framework::WindowEventKind::focused, false, {}},
      {"main", framework::WindowEventKind::resized, false, {}},
  };
  for (const Case& c : cases) {
    reset().open({"main", "quick", "Main"});
    framework::WindowEvent event{c.kind};
    on_window_event(framework::Window{shell->app, c.label}, event);
    EXPECT_EQ(event.close_prevented, c.prevented) << c.label;
    EXPECT_EQ(shell->log(), c.calls) << c.label;
  }
  // A failed hide still cancels the close.
  reset().open({"main"});
  shell->backend->failing = {"hide"};
  framework::WindowEvent event{framework::WindowEventKind::close_requested};
  on_window_event(framework::Window{shell->app, "main"}, event);
  EXPECT_TRUE(event.close_prevented);
}

TEST_F(ShellLogic, ReopenBringsTheMainWindowForwardWhateverIsVisible) {
  for (bool visible : {false, true}) {
    reset().open({"main"});
    on_run_event(shell->app, framework::RunEvent{framework::RunEventKind::reopen, visible});
    EXPECT_EQ(shell->log(), (Calls{"unminimize main", "show main", "focus main"}));
  }
  for (auto kind : {framework::RunEventKind::ready, framework::RunEventKind::exit_requested,
                    framework::RunEventKind::exit, framework::RunEventKind::other}) {
    reset().open({"main"});
    on_run_event(shell->app, framework::RunEvent{kind, false});
    EXPECT_EQ(shell->log(), Calls{});
  }
}

TEST_F(ShellLogic, TheFirstDefinitionLabelledExactlyMainCounts) {
  auto definition = [](const char* label, const char* title) {
    framework::WindowDefinition d;
    d.label = label;
    d.title = title;
    return d;
  };
  std::vector<framework::WindowDefinition> windows{definition("Main", "a"), definition("main ", "b"),
                                                   definition("main", "first"), definition("main", "second")};
  ASSERT_NE(find_main_definition(windows), nullptr);
  EXPECT_EQ(find_main_definition(windows)->title, "first");
  windows.erase(windows.begin() + 2, windows.end());
  EXPECT_EQ(find_main_definition(windows), nullptr);
  EXPECT_EQ(find_main_definition({}), nullptr);
}

TEST_F(ShellLogic, PanelPlacement) {
  struct Case {
    double width, scale, x, y;
  };
  for (const Case& c : {Case{2880, 2, 510, 40}, Case{1920, 1, 750, 40}, Case{3840, 2, 750, 40},
                        Case{800, 2, -10, 40}, Case{300, 1, -60, 40}}) {
    auto [x, y] = quick_panel_position(c.width, c.scale);
    EXPECT_DOUBLE_EQ(x, c.x) << c.width << "@" << c.scale;
    EXPECT_DOUBLE_EQ(y, c.y);
  }
}

TEST_F(ShellLogic, PanelCreation) {
  auto site = url::parse("https://app.kestrin.corvanta.health/");
  ASSERT_TRUE(site.ok());
  ASSERT_TRUE(create_quick_panel(shell->app, site.value()).ok());
  EXPECT_EQ(shell->log(), (Calls{"create quick", "load quick https://app.kestrin.corvanta.health/quick",
                                 "move quick 750 40"}));
  // Created hidden, a panel that never takes the focus, and kept for the run.
  const framework::WindowPlan& plan = shell->backend->pages.at("quick").plan;
  EXPECT_FALSE(shell->backend->pages.at("quick").visible);
  EXPECT_FALSE(plan.focusable);
  EXPECT_TRUE(plan.skip_taskbar && plan.always_on_top && plan.visible_on_all_workspaces);
  EXPECT_TRUE(framework::core::find_entry(*shell->app.state, "quick")->hide_on_close);

  // No primary monitor: created, not moved, no failure.
  reset().backend->monitor.reset();
  ASSERT_TRUE(create_quick_panel(shell->app, site.value()).ok());
  EXPECT_EQ(shell->log(), (Calls{"create quick", "load quick https://app.kestrin.corvanta.health/quick"}));

  for (const char* failing : {"create quick", "monitor", "move"}) {
    reset().backend->failing = {failing};
    EXPECT_FALSE(create_quick_panel(shell->app, site.value()).ok()) << failing;
  }
}

// The one table of where the quick page lives: "quick" resolved against the site address.
TEST_F(ShellLogic, QuickResolvesAgainstTheSiteAddress) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://h.example/", "https://h.example/quick"},
      {"https://h.example", "https://h.example/quick"},
      {"https://h.example/app/", "https://h.example/app/quick"},
      {"https://h.example/app/start", "https://h.example/app/quick"},
      {"https://h.example/app/start?x=1#f", "https://h.example/app/quick"},
      {"https://h.example/app/index.html?x=1#top", "https://h.example/app/quick"},
      {"http://127.0.0.1:5180/", "http://127.0.0.1:5180/quick"},
      {"file:///opt/kestrin/dist/index.html", "file:///opt/kestrin/dist/quick"},
  };
  for (auto [site, expected] : cases) {
    reset();
    auto parsed = url::parse(site);
    ASSERT_TRUE(parsed.ok());
    ASSERT_TRUE(create_quick_panel(shell->app, parsed.value()).ok());
    EXPECT_EQ(shell->log().at(1), std::string("load quick ") + expected);
  }
}

TEST_F(ShellLogic, ShortcutHandler) {
  using framework::modifier_alt;
  using framework::modifier_control;
  using framework::modifier_shift;
  using framework::modifier_super;
  struct Case {
    std::uint32_t modifiers;
    const char* code;
    framework::ShortcutState state;
    bool panel;
    Calls calls;
  };
  // The panel is hidden: its page gets the event once it is shown.
  const Calls toggled{"show quick", "event quick quick:toggle null"};
  const Case cases[] = {
      {modifier_control | modifier_shift, "Space", framework::ShortcutState::pressed, true, toggled},
      {modifier_control | modifier_shift, "Space", framework::ShortcutState::released, true, {}},
      {modifier_control | modifier_shift | modifier_alt, "Space", framework::ShortcutState::pressed, true, {}},
      {modifier_super | modifier_shift, "Space", framework::ShortcutState::pressed, true, {}},
      {modifier_control, "Space", framework::ShortcutState::pressed, true, {}},
      {modifier_control | modifier_shift, "KeyK", framework::ShortcutState::pressed, true, {}},
      {modifier_control | modifier_shift, "Space", framework::ShortcutState::pressed, false, {}},
  };
  for (const Case& c : cases) {
    reset();
    if (c.panel) shell->open({"quick"}, {"quick:toggle"});
    framework::Hotkey hotkey{c.modifiers, c.code};
    shortcut_handler(shell->app, hotkey, framework::ShortcutEvent{hotkey.id(), c.state});
    shell->backend->run_pending();
    EXPECT_EQ(shell->log(), c.calls) << c.code << " " << c.modifiers;
  }
}

}  // namespace
}  // namespace kestrin
