// Downloads as the core decides them: only a window with a download hook takes any; the hook
// chooses from the proposal in the Downloads folder, the choice is reserved before anything is
// written, and the hook hears how the download ended.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/backends/headless/headless.hpp"

namespace kestrin::framework {
namespace {

namespace fs = std::filesystem;

class Downloads : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("kestrin-core-downloads-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    headless::backend_of(app).downloads = folder;
  }
  void TearDown() override { fs::remove_all(folder); }

  void open(DownloadHook hook) {
    WindowDefinition definition;
    definition.label = "main";
    definition.url = "https://h.example/";
    ASSERT_TRUE(create_window(app, definition, std::move(hook)).ok());
    (void)headless::backend_of(app).take_log();
  }

  static Builder site_builder() {
    Builder builder;
    builder.context.frontend.kind = FrontendKind::url;
    builder.context.frontend.url = "https://h.example/";
    return builder;
  }

  AppHandle app = headless::make_app(site_builder());
  fs::path folder;
  url::Url report = url::parse("https://h.example/report.pdf").value();
  std::vector<DownloadEvent> heard;
};

TEST_F(Downloads, AWindowWithoutAHookTakesNone) {
  open(DownloadHook());
  EXPECT_FALSE(core::accepts_downloads(*app.state, "main"));
  EXPECT_EQ(core::reserve_for(app, "main", report, "report.pdf").outcome, ReservationOutcome::refused);
  EXPECT_EQ(headless::backend_of(app).take_log(), std::vector<std::string>{});
}

TEST_F(Downloads, TheHooksChoiceIsReservedAndItHearsTheEnd) {
  open([this](const WebViewRef& view, DownloadEvent& event) {
    EXPECT_EQ(view.label, "main");
    heard.push_back(event);
    return true;
  });
  std::ofstream(folder / "report.pdf") << "an earlier report";

  Reservation reservation = core::reserve_for(app, "main", report, "report.pdf");

  ASSERT_EQ(reservation.outcome, ReservationOutcome::reserved) << reservation.reason;
  EXPECT_EQ(reservation.path, folder / "report (1).pdf") << "the proposal never takes an existing name";
  EXPECT_TRUE(fs::exists(reservation.path));
  EXPECT_EQ(fs::file_size(reservation.path), 0u);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].kind, DownloadEventKind::requested);
  EXPECT_EQ(heard[0].url.href(), report.href());
  EXPECT_EQ(headless::backend_of(app).take_log(), std::vector<std::string>{"downloads lookup"});

  core::download_finished(app, "main", report, true, reservation.path);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1].kind, DownloadEventKind::finished);
  EXPECT_TRUE(heard[1].success);
  EXPECT_EQ(heard[1].written, reservation.path);
}

TEST_F(Downloads, AHookThatRefusesLeavesNothingBehind) {
  open([](const WebViewRef&, DownloadEvent&) { return false; });
  EXPECT_EQ(core::reserve_for(app, "main", report, "report.pdf").outcome, ReservationOutcome::refused);
  EXPECT_TRUE(fs::is_empty(folder));
}

}  // namespace
}  // namespace kestrin::framework
