// The setup step's order: Downloads lookup, main window with its download hook, quick panel,
// its placement, the Fn-key listener; a failing step ends the setup with its error and nothing
// after it runs.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "fake_framework.hpp"
#include "lib/setup.hpp"

namespace kestrin {
namespace {

using testing::fake;
using Calls = std::vector<std::string>;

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
    "download hook for /home/pathologist/Downloads",
    "create main from its definition, with its download hook",
    "create quick https://h.example/app/quick",
    "move quick 750 40",
    "listen",
};

Calls first(std::size_t n) {
  return Calls(all_steps.begin(), all_steps.begin() + static_cast<std::ptrdiff_t>(n));
}

class Setup : public ::testing::TestWithParam<SetupCase> {};

TEST_P(Setup, RunsTheStepsInOrderAndNothingAfterAFailingOne) {
  const SetupCase& c = GetParam();
  fake().reset();
  fake().context.windows = {definition("quick"), definition("main")};
  if (*c.failing) fake().failing = {c.failing};
  auto downloads_site = url::parse("https://h.example/");
  auto quick_site = url::parse("https://h.example/app/start");
  ASSERT_TRUE(downloads_site.ok() && quick_site.ok());

  Result<void> done = setup(framework::AppHandle{}, downloads_site.value(), quick_site.value());

  EXPECT_EQ(done.ok(), !*c.failing);
  EXPECT_EQ(fake().calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, Setup,
    ::testing::Values(SetupCase{"all_succeed", "", all_steps},
                      SetupCase{"downloads_lookup_fails", "downloads", first(1)},
                      SetupCase{"main_window_fails", "create main", first(3)},
                      SetupCase{"quick_panel_fails", "create", first(4)},
                      SetupCase{"placement_fails", "move", first(5)},
                      SetupCase{"monitor_query_fails", "monitor", first(4)}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(SetupWithoutMain, StopsBeforeAnyStepWhenNoDefinitionIsLabelledMain) {
  fake().reset();
  fake().context.windows = {definition("quick"), definition("Main")};
  auto site = url::parse("https://h.example/");
  ASSERT_TRUE(site.ok());

  EXPECT_THROW((void)setup(framework::AppHandle{}, site.value(), site.value()), testing::Stopped);
  EXPECT_EQ(fake().calls,
            Calls{"stop: a main window (label \"main\") is expected in the configuration"});
}

}  // namespace
}  // namespace kestrin
