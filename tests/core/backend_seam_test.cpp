// What the core asks of its backend beyond windows: the default handler for addresses (or the
// builder options' stand-in, never both), the standard folders behind plugin:path, and the
// window object that the core's entry owns until the backend reports the window gone.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/api/opener.hpp"
#include "framework/backends/headless/headless.hpp"
#include "framework/core/commands/group_registry.hpp"

namespace kestrin::framework {
namespace {

using Calls = std::vector<std::string>;

TEST(Opener, AnAddressGoesToTheStandInWhenTheBuilderNamesOneAndElseToTheBackend) {
  struct Case {
    const char* name;
    bool stand_in;
    Calls backend_log;
    std::vector<std::string> stand_in_got;
  };
  const Case cases[] = {
      {"the product (no stand-in)", false, {"open https://corvanta.health/help"}, {}},
      {"a test build", true, {}, {"https://corvanta.health/help"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    Builder builder;
    if (c.stand_in) {
      builder.options.open_address = [&got](const std::string& address) -> Result<void> {
        got.push_back(address);
        return success();
      };
    }
    headless::ScopedApp scoped(std::move(builder));
    EXPECT_TRUE(open_with_default_handler(scoped.app, "https://corvanta.health/help").ok()) << c.name;
    EXPECT_EQ(headless::backend_of(scoped.app).take_log(), c.backend_log) << c.name;
    EXPECT_EQ(got, c.stand_in_got) << c.name;
  }
}

TEST(Opener, TheBackendsRefusalReachesTheCaller) {
  headless::ScopedApp scoped;
  headless::backend_of(scoped.app).failing = {"open"};
  Result<void> opened = open_with_default_handler(scoped.app, "https://corvanta.health/");
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error(), "failed to open https://corvanta.health/");
}

// plugin:path is the core's, over the backend's standard folders.
TEST(PathGroup, AnswersFromTheBackendsFolders) {
  Builder builder;
  builder.context.identifier = "health.corvanta.kestrin";
  headless::ScopedApp scoped(std::move(builder));
  headless::Headless& backend = headless::backend_of(scoped.app);
  backend.directory_bases.home = "/home/ana";
  backend.directory_bases.data = "/home/ana/.local/share";
  backend.working_directory = "/work/site";

  const Service* group = core::find_group(*scoped.app.state, "path");
  ASSERT_NE(group, nullptr);
  struct Case {
    const char* command;
    nlohmann::json args;
    nlohmann::json answer;
  };
  const Case cases[] = {
      {"resolve_directory", {{"directory", "Home"}, {"path", "notes"}}, "/home/ana/notes"},
      {"resolve_directory", {{"directory", "AppData"}}, "/home/ana/.local/share/health.corvanta.kestrin"},
      {"resolve", {{"paths", {"a", "../b"}}}, "/work/site/b"},
  };
  for (const Case& c : cases) {
    CommandCall call;
    call.app = scoped.app;
    call.command = c.command;
    call.args = c.args;
    CommandResult answer = group->commands.at(c.command)(call);
    ASSERT_TRUE(answer.ok()) << c.command << " " << c.args.dump();
    EXPECT_EQ(answer.value(), c.answer) << c.command << " " << c.args.dump();
  }
  EXPECT_EQ(core::find_group(*scoped.app.state, "path"), group) << "one group for the run";
}

// The backend reports a window gone: the core hands back the window object and answers every
// later operation on the label itself, in one wording, without reaching the object.
TEST(WindowObject, AGoneWindowIsForgottenAndItsOperationsAnswerNoWindow) {
  headless::ScopedApp scoped;
  headless::Headless& backend = headless::backend_of(scoped.app);
  auto address = url::parse("https://h.example/");
  ASSERT_TRUE(create_window(scoped.app, "quick", address.value(), WindowAttributes{}).ok());
  headless::listen(scoped.app, "quick", "e");
  (void)backend.take_log();

  std::unique_ptr<BackendWindow> gone = core::forget_window(*scoped.app.state, "quick");
  ASSERT_NE(gone, nullptr);
  EXPECT_EQ(core::forget_window(*scoped.app.state, "quick"), nullptr) << "forgotten once";

  const Window window{scoped.app, "quick"};
  const std::vector<Result<void>> answers = {show(window), hide(window), unminimize(window), set_focus(window),
                                             set_position(window, 1, 2)};
  for (const Result<void>& answer : answers) {
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "no window labelled quick");
  }
  ASSERT_TRUE(emit(scoped.app, "e", 1).ok());
  EXPECT_EQ(backend.take_log(), Calls{}) << "nothing reached the gone window";
}

}  // namespace
}  // namespace kestrin::framework
