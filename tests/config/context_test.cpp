// The context generated from the real configuration carries every value the shell relies on.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/api/context.hpp"

namespace kestrin::framework {
namespace {

class RealContext : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto made = make_context();
    ASSERT_TRUE(made.ok()) << made.error();
    context_ = new Context(std::move(made.value()));
  }
  static void TearDownTestSuite() { delete context_; }
  static const Context& context() { return *context_; }

 private:
  static inline Context* context_ = nullptr;
};

TEST_F(RealContext, Identity) {
  EXPECT_EQ(context().product_name, "Kestrin");
  EXPECT_EQ(context().version, "0.1.0");
  EXPECT_EQ(context().identifier, "health.corvanta.kestrin");
  EXPECT_FALSE(context().main_binary_name.has_value());
  EXPECT_FALSE(context().with_global_page_api);
}

TEST_F(RealContext, PackageRecord) {
  const PackageRecord& p = context().package;
  EXPECT_EQ(p.name, "Kestrin");
  EXPECT_EQ(p.version.major, 0u);
  EXPECT_EQ(p.version.minor, 1u);
  EXPECT_EQ(p.version.patch, 0u);
  EXPECT_EQ(p.version.pre, "");
  EXPECT_EQ(p.version.build, "");
  EXPECT_EQ(p.authors, "");
  EXPECT_EQ(p.description, "Lung pathology reporting assistant (desktop shell)");
  EXPECT_EQ(p.package_name, "kestrin");
}

TEST_F(RealContext, MainWindowIsTheOnlyDefinitionWithEverySetting) {
  ASSERT_EQ(context().windows.size(), 1u);
  const WindowDefinition& w = context().windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_FALSE(w.create);  // the setup step creates it, with the download hook
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Kestrin");
  EXPECT_EQ(w.width, 1400);
  EXPECT_EQ(w.height, 950);
  EXPECT_EQ(w.min_width, 900);
  EXPECT_EQ(w.min_height, 600);
  EXPECT_FALSE(w.max_width.has_value());
  EXPECT_FALSE(w.max_height.has_value());
  EXPECT_FALSE(w.x.has_value());
  EXPECT_FALSE(w.y.has_value());
  EXPECT_FALSE(w.center);
  EXPECT_TRUE(w.resizable);
  EXPECT_TRUE(w.maximizable);
  EXPECT_TRUE(w.minimizable);
  EXPECT_TRUE(w.closable);
  EXPECT_TRUE(w.visible);
  EXPECT_TRUE(w.focus);
  EXPECT_TRUE(w.focusable);
  EXPECT_TRUE(w.decorations);
  EXPECT_FALSE(w.transparent);
  EXPECT_FALSE(w.fullscreen);
  EXPECT_FALSE(w.maximized);
  EXPECT_FALSE(w.always_on_top);
  EXPECT_FALSE(w.always_on_bottom);
  EXPECT_FALSE(w.visible_on_all_workspaces);
  EXPECT_FALSE(w.content_protected);
  EXPECT_TRUE(w.drag_drop_enabled);
  EXPECT_FALSE(w.incognito);
  EXPECT_FALSE(w.devtools.has_value());
}

TEST_F(RealContext, SiteAndDevelopmentAddresses) {
  EXPECT_EQ(context().frontend.kind, FrontendKind::url);
  EXPECT_EQ(context().frontend.url, "https://app.kestrin.corvanta.health/");
  EXPECT_EQ(context().frontend.folder, "");
  EXPECT_TRUE(context().frontend.files.empty());
  EXPECT_EQ(context().dev_url, "http://127.0.0.1:5180/");
}

TEST_F(RealContext, SecuritySettings) {
  const SecuritySettings& s = context().security;
  EXPECT_FALSE(s.csp.has_value());
  EXPECT_FALSE(s.dev_csp.has_value());
  EXPECT_TRUE(s.headers.empty());
  EXPECT_FALSE(s.freeze_prototype);
  EXPECT_FALSE(s.asset_protocol_enabled);
  EXPECT_TRUE(s.asset_protocol_scope.empty());
  EXPECT_EQ(s.pattern, "brownfield");
  EXPECT_EQ(s.capabilities, (std::vector<std::string>{"default", "quick-events"}));
}

TEST_F(RealContext, RulesComeFromBothCapabilities) {
  const auto& listen = context().rules.grants.find("plugin:event|listen");
  ASSERT_NE(listen, context().rules.grants.end());
  std::vector<std::string> windows;
  for (const Grant& g : listen->second) windows.insert(windows.end(), g.windows.begin(), g.windows.end());
  EXPECT_EQ(windows, (std::vector<std::string>{"main", "quick"}));
  EXPECT_EQ(context().rules.grants.count("plugin:opener|open_url"), 1u);
}

TEST_F(RealContext, WindowIconIsThe32PixelPngAsRgbaRowsTopToBottom) {
  const Icon& icon = context().window_icon;
  EXPECT_EQ(icon.width, 32u);
  EXPECT_EQ(icon.height, 32u);
  ASSERT_EQ(icon.rgba.size(), 4096u);
  struct Known {
    int x, y;
    std::array<std::uint8_t, 4> rgba;
  };
  // Read off icons/32x32.png; the sun sits in the upper half, so a flipped image fails (13, 8).
  const Known known[] = {
      {0, 0, {0, 0, 0, 0}},                // outside the rounded square
      {31, 31, {0, 0, 0, 0}},
      {4, 4, {0x13, 0x60, 0x7a, 0xff}},    // background
      {13, 8, {0xf0, 0xa0, 0x4b, 0xff}},   // sun
      {16, 16, {0xf6, 0xf3, 0xec, 0xff}},  // bird
      {16, 28, {0x13, 0x60, 0x7a, 0xff}},
  };
  for (const Known& k : known) {
    const std::size_t at = (static_cast<std::size_t>(k.y) * 32 + static_cast<std::size_t>(k.x)) * 4;
    const std::array<std::uint8_t, 4> got{icon.rgba[at], icon.rgba[at + 1], icon.rgba[at + 2],
                                          icon.rgba[at + 3]};
    EXPECT_EQ(got, k.rgba) << "pixel (" << k.x << ", " << k.y << ")";
  }
}

TEST_F(RealContext, NoAssetsAndTheFiveBundleIcons) {
  EXPECT_TRUE(context().assets.empty());
  EXPECT_EQ(context().bundle_icons,
            (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                      "icons/128x128@2x.png", "icons/icon.icns",
                                      "icons/icon.ico"}));
}

}  // namespace
}  // namespace kestrin::framework
