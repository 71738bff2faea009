// Keys on the headless backend: which monitor the core hands each observed key to, and the
// global-shortcut service's page commands over the backend's shortcut grabs.
#include <gtest/gtest.h>

#include "framework/backends/headless/headless_menus.hpp"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/api/global_shortcut.hpp"
#include "framework/core/menus/accelerator.hpp"
#include "framework/backends/headless/headless.hpp"
#include "framework/api/key_monitor.hpp"

namespace kestrin::framework {
namespace {

const headless::Conventions linux_keys;  // Control is the primary modifier

using Steps = std::vector<std::string>;
using headless::Headless;
using headless::ScopedApp;

// --- dispatch --------------------------------------------------------------------------------

// Two global and one local monitor, each writing what it saw: "g1 10 0x...", "l 12 0x...".
struct Monitored {
  ScopedApp scoped;
  Headless& backend = headless::backend_of(scoped.app);
  Steps seen;

  void add_global(const char* name, std::uint64_t mask) {
    ASSERT_TRUE(add_global_monitor(scoped.app, mask, [this, name](const KeyEvent& e) {
      seen.push_back(std::string(name) + " " + std::to_string(e.type) + " " + std::to_string(e.modifier_flags));
    }).ok());
  }
  void add_local(const char* name, std::uint64_t mask) {
    ASSERT_TRUE(add_local_monitor(scoped.app, mask, [this, name](const KeyEvent& e) {
      seen.push_back(std::string(name) + " " + std::to_string(e.type) + " " + std::to_string(e.modifier_flags));
      return KeyEvent{event_key_down, 0};  // not used: the window gets its key unchanged
    }).ok());
  }
};

TEST(KeyDispatch, KeysForOtherApplicationsReachTheGlobalMonitorsAndKeysForTheShellTheLocalOnes) {
  Monitored m;
  m.add_global("g1", mask_key_down_and_flags);
  m.add_local("l", mask_key_down_and_flags);
  m.add_global("g2", 1u << event_flags_changed);  // flags changes only

  m.backend.keys.feed({{event_key_down, 0x100}, false});
  m.backend.keys.feed({{event_flags_changed, 0x800000}, false});
  m.backend.keys.feed({{event_flags_changed, 0}, true});
  m.backend.keys.feed({{event_key_down, 0x20000}, true});
  m.backend.keys.feed({{3, 0}, false});  // a type no mask asks for

  EXPECT_EQ(m.seen, (Steps{"g1 10 256", "g1 12 8388608", "g2 12 8388608", "l 12 0", "l 10 131072"}));
  EXPECT_EQ(m.backend.take_log(), Steps{"watch keys"}) << "the source is started once, with the first";
}

TEST(KeyDispatch, AMonitorAddedByAHandlerSeesTheKeyBeingHandedOut) {
  Monitored m;
  ASSERT_TRUE(add_global_monitor(m.scoped.app, mask_key_down_and_flags, [&m](const KeyEvent&) {
    m.seen.push_back("first");
    if (m.seen.size() == 1) m.add_global("added", mask_key_down_and_flags);
  }).ok());

  m.backend.keys.feed({{event_key_down, 0}, false});

  EXPECT_EQ(m.seen, (Steps{"first", "added 10 0"}));
}

TEST(KeyDispatch, ASourceThatCannotStartAddsNoMonitorAndIsTriedAgainByTheNext) {
  Monitored m;
  m.backend.failing = {"keys"};
  EXPECT_FALSE(add_global_monitor(m.scoped.app, mask_key_down_and_flags, [](const KeyEvent&) {}).ok());
  m.backend.failing.clear();
  m.add_local("l", mask_key_down_and_flags);

  m.backend.keys.feed({{event_key_down, 0}, false});
  m.backend.keys.feed({{event_key_down, 0}, true});

  EXPECT_EQ(m.seen, Steps{"l 10 0"});
  EXPECT_EQ(m.backend.take_log(), (Steps{"watch keys", "watch keys"}));
}

TEST(KeyDispatch, TheTrustQuestionsAreTheKeySources) {
  ScopedApp scoped;
  Headless& backend = headless::backend_of(scoped.app);
  backend.keys.answer_with_prompt = false;
  backend.keys.untrusted_polls = 1;

  EXPECT_FALSE(is_process_trusted_with_prompt(scoped.app));
  EXPECT_FALSE(is_process_trusted(scoped.app));
  EXPECT_TRUE(is_process_trusted(scoped.app));
  EXPECT_EQ(backend.take_log(), (Steps{"trusted_with_prompt", "trusted", "trusted"}));
}

// --- the global-shortcut service ---------------------------------------------------------------

struct Shortcuts {
  ScopedApp scoped;
  Headless& backend = headless::backend_of(scoped.app);
  Steps handled;  // "pressed <modifiers> <code>" as the handler got them
  Service service = global_shortcut_service([this](const AppHandle& app, const Hotkey& hotkey,
                                                   const ShortcutEvent& event) {
    EXPECT_EQ(app.state, scoped.app.state);
    EXPECT_EQ(event.id, hotkey.id());
    handled.push_back(std::string(event.state == ShortcutState::pressed ? "pressed " : "released ") +
                      std::to_string(hotkey.modifiers) + " " + hotkey.code);
  });

  // "ok <json>" or "error <text>".
  std::string call(const std::string& command, nlohmann::json args) {
    CommandCall c;
    c.app = scoped.app;
    c.name = "plugin:global-shortcut|" + command;
    c.command = command;
    c.args = std::move(args);
    auto found = service.commands.find(command);
    if (found == service.commands.end()) return "no command";
    CommandResult answer = found->second(c);
    return answer ? "ok " + answer->dump() : "error " + answer.error();
  }
  Hotkey hotkey(const char* text) { return parse_accelerator(text, linux_keys).value(); }
};

struct CommandCase {
  const char* name;
  std::vector<std::pair<std::string, nlohmann::json>> calls;
  Steps answers;
  Steps grabbed;  // the backend's grabs afterwards, by code
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class ShortcutCommands : public ::testing::TestWithParam<CommandCase> {};

TEST_P(ShortcutCommands, AnswerAndLeaveTheseGrabs) {
  Shortcuts s;
  s.backend.shortcuts.taken = {s.hotkey("Control+Alt+K")};
  Steps answers;
  for (const auto& [command, args] : GetParam().calls) answers.push_back(s.call(command, args));
  Steps grabbed;
  for (const Hotkey& hotkey : s.backend.shortcuts.grabbed) grabbed.push_back(std::to_string(hotkey.modifiers) + " " + hotkey.code);

  EXPECT_EQ(answers, GetParam().answers);
  EXPECT_EQ(grabbed, GetParam().grabbed);
}

using nlohmann::json;
const json space = {{"shortcut", "Control+Shift+Space"}};

INSTANTIATE_TEST_SUITE_P(
    Table, ShortcutCommands,
    ::testing::Values(
        CommandCase{"register_then_ask",
                    {{"is_registered", space}, {"register", space}, {"is_registered", space},
                     {"is_registered", {{"shortcut", "ctrl+shift+space"}}}},
                    {"ok false", "ok null", "ok true", "ok true"},
                    {"3 Space"}},
        CommandCase{"registered_twice_however_written",
                    {{"register", space}, {"register", {{"shortcut", "ctrl+shift+space"}}}},
                    {"ok null", "error shortcut ctrl+shift+space is already registered by this application"},
                    {"3 Space"}},
        CommandCase{"taken_by_another_application",
                    {{"register", {{"shortcut", "Control+Alt+K"}}}},
                    {"error shortcut Control+Alt+K is already taken by another application"},
                    {}},
        CommandCase{"arguments_missing_or_of_the_wrong_kind",
                    {{"register", json::object()}, {"register", {{"shortcut", 7}}},
                     {"register_all", {{"shortcuts", "Control+K"}}}, {"register_all", {{"shortcuts", {"Control+K", 1}}}},
                     {"unregister", json::array()}, {"is_registered", json::object()}},
                    {"error invalid args: shortcut must be a string", "error invalid args: shortcut must be a string",
                     "error invalid args: shortcuts must be an array of strings",
                     "error invalid args: shortcuts must be an array of strings",
                     "error invalid args: shortcut must be a string", "error invalid args: shortcut must be a string"},
                    {}},
        CommandCase{"a_text_that_is_no_accelerator",
                    {{"register", {{"shortcut", "Control+Nope"}}}, {"unregister", {{"shortcut", "Shift"}}}},
                    {"error invalid accelerator \"Control+Nope\": unknown key Nope",
                     "error invalid accelerator \"Shift\": no key, only modifiers"},
                    {}},
        CommandCase{"register_all_is_all_or_nothing",
                    {{"register", space},
                     {"register_all", {{"shortcuts", {"Control+U", "Control+J", "Control+Alt+K"}}}},
                     {"register_all", {{"shortcuts", {"Control+U", "Control+Nope"}}}},
                     {"register_all", {{"shortcuts", {"Control+U", "Control+J"}}}}},
                    {"ok null", "error shortcut Control+Alt+K is already taken by another application",
                     "error invalid accelerator \"Control+Nope\": unknown key Nope", "ok null"},
                    {"3 Space", "2 KeyU", "2 KeyJ"}},
        CommandCase{"unregister_one_and_all",
                    {{"register_all", {{"shortcuts", {"Control+U", "Control+J"}}}},
                     {"unregister", {{"shortcut", "Control+U"}}}, {"unregister", {{"shortcut", "Control+U"}}},
                     {"is_registered", {{"shortcut", "Control+U"}}}, {"register", space},
                     {"unregister_all", json::object()}, {"is_registered", space}},
                    {"ok null", "ok null", "ok null", "ok false", "ok null", "ok null", "ok false"},
                    {}},
        CommandCase{"unregistering_before_anything_was_registered",
                    {{"unregister", space}, {"unregister_all", json::object()}},
                    {"ok null", "ok null"},
                    {}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ShortcutService, GrabsThatCannotStartFailTheRegistrationAndAreStartedByALaterOne) {
  Shortcuts s;
  s.backend.failing = {"shortcuts"};
  EXPECT_EQ(s.call("register", space), "error global shortcuts: no X11 display");
  s.backend.failing.clear();
  EXPECT_EQ(s.call("register", space), "ok null");

  EXPECT_EQ(s.backend.take_log(), (Steps{"start shortcuts", "start shortcuts", "grab Control+Shift+Space"}));
}

TEST(ShortcutService, PressesAndReleasesOfRegisteredShortcutsReachTheHandlerUntilUnregistered) {
  Shortcuts s;
  ASSERT_EQ(s.call("register_all", {{"shortcuts", {"Control+Shift+Space", "Alt+F4"}}}), "ok null");

  s.backend.shortcuts.fire(s.hotkey("Control+Shift+Space"), ShortcutState::pressed);
  s.backend.shortcuts.fire(s.hotkey("Control+Shift+Space"), ShortcutState::released);
  s.backend.shortcuts.fire(s.hotkey("Alt+F4"), ShortcutState::pressed);
  ASSERT_EQ(s.call("unregister", {{"shortcut", "Alt+F4"}}), "ok null");
  s.backend.shortcuts.fire(s.hotkey("Alt+F4"), ShortcutState::released);

  EXPECT_EQ(s.handled, (Steps{"pressed 3 Space", "released 3 Space", "pressed 4 F4"}));
}

}  // namespace
}  // namespace kestrin::framework
