// The View menu's zoom steps: each step in turn, levels between steps, the ends, actual size.
#include <gtest/gtest.h>

#include <vector>

#include "framework/core/desktop/zoom_steps.hpp"

namespace kestrin::framework {
namespace {

TEST(ZoomSteps, StepsThroughTheTableBothWays) {
  std::vector<double> up{1.0}, down{1.0};
  for (int i = 0; i < 20; ++i) up.push_back(zoomed(up.back(), ZoomChange::in));
  for (int i = 0; i < 20; ++i) down.push_back(zoomed(down.back(), ZoomChange::out));
  const std::vector<double> expected_up{1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};
  const std::vector<double> expected_down{1.0, 0.9, 0.8, 0.75, 0.67, 0.5};
  for (std::size_t i = 0; i < up.size(); ++i)
    EXPECT_DOUBLE_EQ(up[i], expected_up[std::min(i, expected_up.size() - 1)]) << i;
  for (std::size_t i = 0; i < down.size(); ++i)
    EXPECT_DOUBLE_EQ(down[i], expected_down[std::min(i, expected_down.size() - 1)]) << i;
  // Browser-sized steps: a few to a third more than the one below (0.75 -> 0.8 is the smallest,
  // 0.5 -> 0.67 the largest, as in browsers' tables).
  for (std::size_t i = 1; i < zoom_levels.size(); ++i) {
    double ratio = zoom_levels[i] / zoom_levels[i - 1];
    EXPECT_GE(ratio, 1.06) << zoom_levels[i];
    EXPECT_LE(ratio, 1.35) << zoom_levels[i];
  }
}

TEST(ZoomSteps, LevelsOffTheTable) {
  const struct {
    double current;
    ZoomChange change;
    double expected;
  } cases[] = {
      {1.05, ZoomChange::in, 1.1},   {1.05, ZoomChange::out, 1.0},
      {1.0999999, ZoomChange::in, 1.25},  // an engine's rounding of 1.1 is 1.1
      {1.1000001, ZoomChange::out, 1.0},
      {0.6699999, ZoomChange::out, 0.5},
      {0.3, ZoomChange::in, 0.5},    {0.3, ZoomChange::out, 0.3},  // below the table: stays, or joins it
      {4.0, ZoomChange::out, 3.0},   {4.0, ZoomChange::in, 4.0},
      {2.2, ZoomChange::actual_size, 1.0}, {1.0, ZoomChange::actual_size, 1.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(zoomed(c.current, c.change), c.expected) << c.current;
}

}  // namespace
}  // namespace kestrin::framework
