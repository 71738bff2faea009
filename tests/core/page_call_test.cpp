// Settling a page call in the core: the key decides whether the call is answered at all, the
// access rules whether it runs, then it goes to its service, the event group or the shell's
// handler, and the answer is the JSON text the bridge script reads.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "framework/backends/headless/headless.hpp"

namespace kestrin::framework {
namespace {

std::string framed(const std::string& key, const std::string& command_json, const std::string& args) {
  return "{\"key\":\"" + key + "\",\"cmd\":" + command_json + ",\"args\":" + args + "}";
}

Builder bridge_builder() {
  Builder builder;
  builder.context.frontend.kind = FrontendKind::url;
  builder.context.frontend.url = "https://h.example/";
  Grant anywhere;
  anywhere.windows = {"*"};
  for (const char* name : {"plugin:svc|echo", "plugin:svc|throws", "plugin:svc|absent", "plugin:event|listen",
                           "plugin:event|emit"}) {
    builder.context.rules.grants[name] = {anywhere};
  }
  Service svc;
  svc.name = "svc";
  svc.commands["echo"] = [](CommandCall& call) -> CommandResult {
    return nlohmann::json{{"args", call.args}, {"command", call.command}, {"window", call.window_label},
                          {"page", call.page_url}};
  };
  svc.commands["throws"] = [](CommandCall& call) -> CommandResult {
    return nlohmann::json(call.args.at("missing").get<int>());
  };
  builder.services.push_back(svc);
  builder.command_handler = [](CommandCall& call) -> std::optional<CommandResult> {
    if (call.name == "show_main") return CommandResult(nlohmann::json("shown"));
    return std::nullopt;
  };
  return builder;
}

struct CallCase {
  const char* name;
  std::string posted;
  std::optional<std::string> answer;  // none: dropped, unanswered
};

void PrintTo(const CallCase& c, std::ostream* os) { *os << c.name; }

class PageCall : public ::testing::TestWithParam<CallCase> {};

TEST_P(PageCall, IsAnsweredAsTheProtocolSays) {
  const CallCase& c = GetParam();
  AppHandle app = headless::make_app(bridge_builder());
  auto address = url::parse("https://h.example/");
  ASSERT_TRUE(create_window(app, "main", address.value(), WindowAttributes{}).ok());

  ::testing::internal::CaptureStderr();
  std::optional<std::string> answer = headless::page_call(app, "main", c.posted);
  const std::string written = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(answer, c.answer);
  // A dropped call leaves one line on standard error; an answered one nothing.
  EXPECT_EQ(written.empty(), c.answer.has_value()) << written;
}

const std::string echo_answer =
    R"([true,{"args":{"x":[1,"é"]},"command":"echo","page":"https://h.example/","window":"main"}])";

INSTANTIATE_TEST_SUITE_P(
    Bridge, PageCall,
    ::testing::Values(
        CallCase{"wrong_key", framed("other", R"("show_main")", "{}"), std::nullopt},
        CallCase{"no_key", R"({"cmd":"show_main","args":{}})", std::nullopt},
        CallCase{"not_a_call", "hello", std::nullopt},
        CallCase{"shell_command", framed("key", R"("show_main")", "{}"), R"([true,"shown"])"},
        CallCase{"shell_command_not_handled", framed("key", R"("nope")", "{}"),
                 R"([false,"Command nope not found"])"},
        CallCase{"service_command", framed("key", R"("plugin:svc|echo")", R"({"x":[1,"é"]})"), echo_answer},
        CallCase{"service_command_not_granted", framed("key", R"("plugin:svc|other")", "{}"),
                 R"([false,"Command plugin:svc|other not allowed by ACL"])"},
        CallCase{"granted_but_absent", framed("key", R"("plugin:svc|absent")", "{}"),
                 R"([false,"Command plugin:svc|absent not found"])"},
        CallCase{"command_that_throws", framed("key", R"("plugin:svc|throws")", "{}"),
                 R"([false,"Command plugin:svc|throws failed: [json.exception.out_of_range.403] key 'missing' not found"])"},
        CallCase{"null_args_are_an_empty_object", framed("key", R"("show_main")", "null"), R"([true,"shown"])"},
        CallCase{"args_not_an_object", framed("key", R"("plugin:svc|echo")", "[1]"),
                 R"([false,"invalid args for command plugin:svc|echo: expected an object"])"},
        CallCase{"name_not_a_string", framed("key", "42", "{}"),
                 R"([false,"malformed page call: the command name is missing or not JSON text of a string"])"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PageCallOwnPage, NothingFromTheShellsOwnPageRunsEvenWithTheKey) {
  AppHandle app = headless::make_app(bridge_builder());
  auto address = url::parse("https://h.example/");
  ASSERT_TRUE(create_window(app, "main", address.value(), WindowAttributes{}).ok());
  headless::backend_of(app).pages.at("main").recovery_page = true;

  EXPECT_EQ(headless::page_call(app, "main", framed("key", R"("show_main")", "{}")),
            R"([false,"Command show_main not allowed by ACL"])");
}

TEST(PageCallEvents, APageListensThroughTheBridgeAndAnotherPageReachesIt) {
  AppHandle app = headless::make_app(bridge_builder());
  auto address = url::parse("https://h.example/");
  for (const char* label : {"main", "quick"}) {
    ASSERT_TRUE(create_window(app, label, address.value(), WindowAttributes{}).ok());
  }
  EXPECT_EQ(headless::page_call(app, "quick", framed("key", R"("plugin:event|listen")",
                                                     R"({"event":"ping","handler":7})")),
            "[true,1]");
  (void)headless::backend_of(app).take_log();

  EXPECT_EQ(headless::page_call(app, "main", framed("key", R"("plugin:event|emit")",
                                                    R"({"event":"ping","payload":{"n":1}})")),
            "[true,null]");
  EXPECT_EQ(headless::backend_of(app).take_log(), std::vector<std::string>{R"(event quick ping {"n":1})"});
  EXPECT_NE(headless::backend_of(app).pages.at("quick").scripts.back().find("[7,1]"), std::string::npos)
      << "the page's callback id and the listener's id";
}

}  // namespace
}  // namespace kestrin::framework
