// The setup step's order: Downloads lookup, main window with its download hook, quick panel,
// its placement, the Fn-key listener (its trust check and both key monitors); a failing step
// ends the setup with its error and nothing after it runs.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "headless_app.hpp"
#include "shell/setup.hpp"

namespace kestrin {
namespace {

using testing::Calls;

framework::WindowDefinition definition(const char* label) {
  framework::WindowDefinition d;
  d.label = label;
  return d;
}

struct SetupCase {
  const char* name;
  const char* failing;  // the step that reports an error, or ""
  Calls calls;
};

void PrintTo(const SetupCase& c, std::ostream* os) { *os << c.name; }

const Calls all_steps{
    "downloads lookup",
    "create main",
    "load main https://h.example/",
    "create quick",
    "load quick https://h.example/app/quick",
    "move quick 750 40",
    "trusted_with_prompt",
    "watch keys",
};

framework::Builder builder_with(std::vector<framework::WindowDefinition> windows) {
  framework::Builder builder;
  builder.context.frontend.kind = framework::FrontendKind::url;
  builder.context.frontend.url = "https://h.example/";
  builder.context.windows = std::move(windows);
  return builder;
}

Calls first(std::ptrdiff_t n) { return Calls(all_steps.begin(), all_steps.begin() + n); }

class Setup : public ::testing::TestWithParam<SetupCase> {};

TEST_P(Setup, RunsTheStepsInOrderAndNothingAfterAFailingOne) {
  const SetupCase& c = GetParam();
  testing::HeadlessApp shell(builder_with({definition("quick"), definition("main")}));
  if (*c.failing) shell.backend->failing = {c.failing};
  auto downloads_site = url::parse("https://h.example/");
  auto quick_site = url::parse("https://h.example/app/start");
  ASSERT_TRUE(downloads_site.ok() && quick_site.ok());

  Result<void> done = setup(shell.app, downloads_site.value(), quick_site.value());

  EXPECT_EQ(done.ok(), !*c.failing);
  EXPECT_EQ(shell.log(), c.calls);
  // The main window gets the shell's download hook; the quick panel none.
  if (framework::WindowEntry* main = framework::core::find_entry(*shell.app.state, "main")) {
    EXPECT_TRUE(main->download_hook);
  }
  if (framework::WindowEntry* quick = framework::core::find_entry(*shell.app.state, "quick")) {
    EXPECT_FALSE(quick->download_hook);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, Setup,
    ::testing::Values(SetupCase{"all_succeed", "", all_steps},
                      SetupCase{"downloads_lookup_fails", "downloads", first(1)},
                      SetupCase{"main_window_fails", "create main", first(2)},
                      SetupCase{"quick_panel_fails", "create quick", first(4)},
                      SetupCase{"placement_fails", "move", first(6)},
                      SetupCase{"monitor_query_fails", "monitor", first(5)}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(SetupWithoutMain, StopsBeforeAnyStepWhenNoDefinitionIsLabelledMain) {
  testing::HeadlessApp shell(builder_with({definition("quick"), definition("Main")}));
  auto site = url::parse("https://h.example/");
  ASSERT_TRUE(site.ok());

  try {
    (void)setup(shell.app, site.value(), site.value());
    ADD_FAILURE() << "the setup went on without a main window";
  } catch (const testing::Stopped& stopped) {
    EXPECT_EQ(stopped.message, "a main window (label \"main\") is expected in the configuration");
  }
  EXPECT_EQ(shell.log(), Calls{});
}

}  // namespace
}  // namespace kestrin
