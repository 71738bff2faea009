#include "framework/backends/linux/x11/x11_panel_keeper.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kestrin::framework::x11 {
namespace {

const PanelGeometry panel{std::pair<int, int>(420, 76), std::pair<int, int>(750, 40)};

// What the panel asks for, step by step, while a window manager reports it at each place in
// turn; "show" starts a new showing.
struct Case {
  std::string name;
  PanelGeometry kept;
  std::vector<std::optional<PanelRect>> seen;  // nullopt: the panel is shown again
  std::vector<std::optional<PanelRect>> asked;  // for each report, what the panel asks for
};

TEST(PanelKeeper, AsksForItsOwnGeometryBackAFewTimesInEachShowing) {
  const PanelRect home{750, 40, 420, 76};
  const PanelRect resized{100, 500, 640, 200};
  const std::optional<PanelRect> none;
  const std::vector<Case> cases = {
      {"where it belongs: nothing", panel, {home, home}, {none, none}},
      {"resized and moved by a pager: asked back", panel, {resized, home}, {home, none}},
      {"only moved", panel, {PanelRect{0, 0, 420, 76}}, {home}},
      {"only resized, in place", panel, {PanelRect{750, 40, 640, 200}}, {home}},
      {"a window manager that insists gets three answers, then its way",
       panel, {resized, resized, resized, resized, resized}, {home, home, home, none, none}},
      {"a new showing answers again", panel, {resized, resized, resized, resized, none, resized},
       {home, home, home, none, none, home}},
      {"a panel with no place asked for keeps only its size",
       PanelGeometry{std::pair<int, int>(420, 76), std::nullopt}, {resized}, {PanelRect{100, 500, 420, 76}}},
      {"a panel that keeps nothing asks for nothing", PanelGeometry{}, {resized}, {none}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.seen.size(), c.asked.size());
    PanelAnswers answers;
    for (std::size_t i = 0; i < c.seen.size(); ++i) {
      if (!c.seen[i]) {
        answers = PanelAnswers{};  // as panel_showing does
        continue;
      }
      EXPECT_EQ(geometry_to_restore(answers, c.kept, *c.seen[i]), c.asked[i]) << "report " << i;
    }
  }
}

TEST(PanelKeeper, TakesTheAttentionMarkOffAFewTimesInEachShowing) {
  PanelAnswers answers;
  EXPECT_FALSE(take_attention_off(answers, false));
  std::vector<bool> taken;
  for (int i = 0; i < 5; ++i) taken.push_back(take_attention_off(answers, true));
  EXPECT_EQ(taken, (std::vector<bool>{true, true, true, false, false}));
  // The geometry's allowance is its own.
  EXPECT_TRUE(geometry_to_restore(answers, panel, PanelRect{0, 0, 1, 1}).has_value());
  answers = PanelAnswers{};
  EXPECT_TRUE(take_attention_off(answers, true));
}

TEST(PanelKeeper, KeepsLogicalGeometryInXPixels) {
  const PanelGeometry doubled = in_x_pixels(panel, 2);
  EXPECT_EQ(doubled.size, (std::pair<int, int>(840, 152)));
  EXPECT_EQ(doubled.place, (std::pair<int, int>(1500, 80)));
  EXPECT_FALSE(in_x_pixels(PanelGeometry{}, 2).place.has_value());
}

}  // namespace
}  // namespace kestrin::framework::x11
