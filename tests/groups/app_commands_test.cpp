// The app group's portable part: the identity answers from the configuration, and listeners
// registered and removed for the calling web view, over a platform of the test's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/commands/app_commands.hpp"

namespace kestrin::framework::commands {
namespace {

using nlohmann::json;

struct Listener {
  std::string event, webview;
  std::uint64_t handler;
};

struct Platform {
  Context context;
  std::vector<Listener> added;
  std::vector<std::pair<std::uint64_t, std::string>> removed;
  Service group = app_service(
      {[this](const AppHandle&) -> const Context& { return context; }, [] { return std::string("2.44.1"); },
       [this](const AppHandle&, std::string event, const std::string& webview, std::uint64_t handler) {
         added.push_back({std::move(event), webview, handler});
         return std::uint64_t(added.size() + 100);
       },
       [this](const AppHandle&, std::uint64_t id, const std::string& webview) { removed.emplace_back(id, webview); }});

  CommandResult call(const std::string& command, json args = json::object()) {
    CommandCall c;
    c.command = command;
    c.args = std::move(args);
    c.webview_label = "quick";
    return group.commands.at(command)(c);
  }
};

TEST(AppCommands, IdentityAnswers) {
  Platform p;
  p.context.product_name = "Kestrin";
  p.context.version = "1.4.0";
  p.context.identifier = "health.corvanta.kestrin";
  EXPECT_EQ(*p.call("name"), json("Kestrin"));
  EXPECT_EQ(*p.call("version"), json("1.4.0"));
  EXPECT_EQ(*p.call("identifier"), json("health.corvanta.kestrin"));
  EXPECT_EQ(*p.call("framework_version"), json("2.44.1"));
  EXPECT_EQ(*p.call("bundle_type"), json(nullptr));
  EXPECT_EQ(*p.call("supports_multiple_windows"), json(true));
}

TEST(AppCommands, ListenersAreCheckedAndBelongToTheCallingView) {
  struct Case {
    const char* command;
    json args;
    const char* error;  // null: accepted
  };
  const char* no_event = "invalid args: event must be a string";
  const char* no_handler = "invalid args: handler must be a callback id";
  const char* no_id = "invalid args: id must be a number";
  // Ids arrive as the bridge parsed them from the page's text: unsigned numbers.
  const Case cases[] = {
      {"register_listener", {{"event", "resumed"}, {"handler", 7u}}, nullptr},
      {"register_listener", {{"event", ""}, {"handler", 0u}}, nullptr},
      {"register_listener", {{"handler", 7}}, no_event},
      {"register_listener", {{"event", 3}, {"handler", 7}}, no_event},
      {"register_listener", json::array(), no_event},
      {"register_listener", {{"event", "resumed"}}, no_handler},
      {"register_listener", {{"event", "resumed"}, {"handler", -1}}, no_handler},
      {"register_listener", {{"event", "resumed"}, {"handler", 1.5}}, no_handler},
      {"register_listener", {{"event", "resumed"}, {"handler", "7"}}, no_handler},
      {"remove_listener", {{"id", 101u}}, nullptr},
      {"remove_listener", {{"id", -101}}, no_id},
      {"remove_listener", {{"id", "101"}}, no_id},
      {"remove_listener", json::object(), no_id},
  };
  Platform p;
  std::size_t accepted = 0;
  for (const Case& c : cases) {
    auto answer = p.call(c.command, c.args);
    if (c.error) {
      ASSERT_FALSE(answer.ok()) << c.command << " " << c.args.dump();
      EXPECT_EQ(answer.error(), c.error) << c.command << " " << c.args.dump();
    } else {
      ASSERT_TRUE(answer.ok()) << c.command << " " << c.args.dump() << ": " << answer.error();
      ++accepted;
    }
  }
  // Refused calls reach no listener list; the accepted ones name the view and the app:// event.
  EXPECT_EQ(p.added.size() + p.removed.size(), accepted);
  ASSERT_EQ(p.added.size(), 2u);
  EXPECT_EQ(p.added[0].event, "app://resumed");
  EXPECT_EQ(p.added[0].webview, "quick");
  EXPECT_EQ(p.added[0].handler, 7u);
  EXPECT_EQ(p.added[1].event, "app://");
  ASSERT_EQ(p.removed.size(), 1u);
  EXPECT_EQ(p.removed[0], (std::pair<std::uint64_t, std::string>{101, "quick"}));
  EXPECT_EQ(*p.call("register_listener", json::parse(R"({"event": "x", "handler": 1})")), json(103));
}

}  // namespace
}  // namespace kestrin::framework::commands
