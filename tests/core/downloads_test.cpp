// Downloads as the core runs them, driven by the events a web view's downloads send, with the
// shell's own download hook on the main window: an accepted report is written to a name reserved
// for it, a refused one is cancelled without a trace, and a report that fails, is let go of
// unfinished or is cut off by quitting takes only its own reserved file with it, saying so in
// one line. The stand-in download does what WebKit's does when cancelled: it fails, then
// finishes, before the cancel returns.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/downloads/downloads.hpp"
#include "framework/backends/headless/headless.hpp"
#include "shell/download_hook.hpp"

namespace kestrin::framework {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

const char* const site = "https://h.example/";
const char* const blob = "blob:https://h.example/0f5c6a52-7e1b-4f8e-9d1e-2f0b8f3a5c11";

class Downloads : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("kestrin-core-downloads-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    headless::backend_of(app).downloads_path = folder;
    std::ofstream(folder / "report.pdf") << "the user's report";
  }
  void TearDown() override {
    headless::close(app);
    fs::remove_all(folder);
  }

  // The main window, with the shell's own hook, which every event also passes on to `heard`.
  void open_main(bool with_hook = true) {
    WindowDefinition definition;
    definition.label = "main";
    definition.url = site;
    DownloadHook hook;
    if (with_hook) {
      hook = [this, shells = download_hook(url::parse(site).value(), folder)](const WebViewRef& view,
                                                                              DownloadEvent& event) {
        EXPECT_EQ(view.label, "main");
        const bool answer = shells(view, event);
        heard.push_back(event);
        return answer;
      };
    }
    ASSERT_TRUE(create_window(app, definition, std::move(hook)).ok());
  }

  // A download started by the main window's view; its cancel behaves as WebKit's.
  std::optional<core::DownloadId> start(const std::string& uri) {
    auto id = std::make_shared<core::DownloadId>(0);
    auto started = core::download_started(app, "main", uri, [this, id] {
      cancelled.push_back(*id);
      core::download_failed(app, *id, "Operation was cancelled");
      core::download_finished(app, *id);
    });
    if (started) *id = *started;
    return started;
  }

  // What WebKit writes into the destination it was given.
  static void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

  Files files() const {
    Files found;
    for (const auto& entry : fs::directory_iterator(folder)) {
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      found[entry.path().filename().string()] = text.str();
    }
    return found;
  }

  static Builder site_builder() {
    Builder builder;
    builder.context.frontend.kind = FrontendKind::url;
    builder.context.frontend.url = site;
    return builder;
  }

  AppHandle app = headless::make_app(site_builder());
  fs::path folder;
  std::vector<DownloadEvent> heard;
  std::vector<core::DownloadId> cancelled;
};

TEST_F(Downloads, AnAcceptedReportIsWrittenToAReservedFreeNameAndTheHookHearsItsEnd) {
  open_main();
  for (const std::string expected : {"report (1).pdf", "report (2).pdf"}) {
    heard.clear();
    auto id = start(blob);
    ASSERT_TRUE(id);
    testing::internal::CaptureStderr();
    auto destination = core::download_destination(app, *id, "report.pdf");
    ASSERT_EQ(destination, folder / expected) << "the proposal's free name, kept by the shell's hook";
    EXPECT_TRUE(fs::exists(*destination)) << "reserved before the view writes";
    EXPECT_EQ(fs::file_size(*destination), 0u);
    write(*destination, "report " + expected);
    core::download_finished(app, *id);
    core::download_dropped(app, *id);  // WebKit lets go of it once it is done
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].kind, DownloadEventKind::requested);
    EXPECT_EQ(heard[0].url.href(), blob);
    EXPECT_EQ(heard[1].kind, DownloadEventKind::finished);
    EXPECT_TRUE(heard[1].success);
    EXPECT_EQ(heard[1].written, *destination);
  }
  core::end_downloads(app);
  EXPECT_EQ(cancelled, std::vector<core::DownloadId>{}) << "nothing unfinished to end";
  EXPECT_EQ(files(), (Files{{"report.pdf", "the user's report"},
                            {"report (1).pdf", "report report (1).pdf"},
                            {"report (2).pdf", "report report (2).pdf"}}));
}

TEST_F(Downloads, WhatIsRefusedIsCancelledWithoutATrace) {
  const struct {
    const char* name;
    bool hook;
    std::string uri;
    bool started;  // the core takes the download (the hook refuses it later)
  } cases[] = {
      {"no download hook", false, blob, false},
      {"not a blob address", true, "https://h.example/report.pdf", true},
      {"a blob of another site", true, "blob:https://other.example/0f5c6a52", true},
      {"an address that does not parse", true, "blob:", true},
      {"no address at all", true, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    headless::close(app);
    app = headless::make_app(site_builder());
    headless::backend_of(app).downloads_path = folder;
    open_main(c.hook);
    heard.clear();
    cancelled.clear();
    testing::internal::CaptureStderr();
    auto id = start(c.uri);
    ASSERT_EQ(id.has_value(), c.started);
    if (id) {
      EXPECT_EQ(core::download_destination(app, *id, "report.pdf"), std::nullopt);
      // The backend cancels what has no destination; WebKit fails it, finishes it and lets go.
      core::download_failed(app, *id, "Operation was cancelled");
      core::download_finished(app, *id);
      core::download_dropped(app, *id);
    }
    core::end_downloads(app);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "refused silently";
    EXPECT_EQ(cancelled, std::vector<core::DownloadId>{});
    EXPECT_EQ(files(), (Files{{"report.pdf", "the user's report"}}));
  }
}

TEST_F(Downloads, AFailureRemovesOnlyItsReservedFileInOneLine) {
  open_main();
  auto id = start(blob);
  ASSERT_TRUE(id);
  // A page names its report as it likes: a line break in the name must not make two lines.
  auto destination = core::download_destination(app, *id, "report\nforged.pdf");
  ASSERT_EQ(destination, folder / "report\nforged.pdf");
  write(*destination, "the first half");

  testing::internal::CaptureStderr();
  core::download_failed(app, *id, "No space left on device");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "kestrin: could not save the report \"" + folder.string() + "/report?forged.pdf\": No space left on device\n");
  EXPECT_EQ(files(), (Files{{"report.pdf", "the user's report"}}));

  testing::internal::CaptureStderr();
  core::download_finished(app, *id);
  core::download_dropped(app, *id);
  core::end_downloads(app);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "said once";
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_FALSE(heard[1].success);
  EXPECT_EQ(heard[1].written, std::nullopt);
  EXPECT_EQ(cancelled, std::vector<core::DownloadId>{});
}

TEST_F(Downloads, AReportThatCannotBeReservedIsSaidAndCancelled) {
  fs::remove_all(folder);
  std::ofstream(folder) << "the user's file named Downloads";
  open_main();
  auto id = start(blob);
  ASSERT_TRUE(id);
  testing::internal::CaptureStderr();
  EXPECT_EQ(core::download_destination(app, *id, "report.pdf"), std::nullopt);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "kestrin: could not save the report \"" + folder.string() + "/report.pdf\": Not a directory\n");
  std::ifstream in(folder);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "the user's file named Downloads");
  fs::remove(folder);
  fs::create_directories(folder);
}

TEST_F(Downloads, AReportLetGoOfUnfinishedLosesItsPartialFile) {
  open_main();
  auto finished = start(blob);
  auto cut = start(blob);
  ASSERT_TRUE(finished && cut);
  auto kept = core::download_destination(app, *finished, "report.pdf");
  auto partial = core::download_destination(app, *cut, "report.pdf");
  ASSERT_TRUE(kept && partial);
  write(*kept, "a whole report");
  write(*partial, "half a report");
  core::download_finished(app, *finished);

  // The network process died: WebKit lets go of both without another word.
  testing::internal::CaptureStderr();
  core::download_dropped(app, *finished);
  core::download_dropped(app, *cut);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "kestrin: the report \"" + partial->string() + "\" was cut off before it was finished; its partial file is removed\n");
  EXPECT_EQ(files(), (Files{{"report.pdf", "the user's report"}, {kept->filename().string(), "a whole report"}}));
  ASSERT_EQ(heard.size(), 3u) << "two requests and one end";
}

// The web processes share the shell's standard error and write to it as the network process dies,
// just when the shell says a report was cut off: its line must leave in one write, or theirs
// land inside it. A sequenced-packet socket as standard error keeps each write a record of its own.
TEST_F(Downloads, TheLineSaidGoesOutInOneWrite) {
  open_main();
  auto cut = start(blob);
  ASSERT_TRUE(cut);
  auto partial = core::download_destination(app, *cut, "report.pdf");
  ASSERT_TRUE(partial);
  write(*partial, "half a report");

  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0);
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  ASSERT_GE(saved, 0);
  ::dup2(ends[1], STDERR_FILENO);
  core::download_dropped(app, *cut);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  ::close(ends[1]);

  std::vector<std::string> writes;
  char record[8192];
  for (ssize_t got; (got = ::recv(ends[0], record, sizeof record, 0)) > 0;) writes.emplace_back(record, got);
  ::close(ends[0]);
  EXPECT_EQ(writes, std::vector<std::string>{"kestrin: the report \"" + partial->string() +
                                             "\" was cut off before it was finished; its partial file is removed\n"});
}

TEST_F(Downloads, QuittingRemovesOnlyTheUnfinishedReports) {
  open_main();
  auto done = start(blob);
  auto writing = start(blob);
  auto undecided = start(blob);  // no destination asked for yet
  ASSERT_TRUE(done && writing && undecided);
  auto kept = core::download_destination(app, *done, "report.pdf");
  auto partial = core::download_destination(app, *writing, "report.pdf");
  ASSERT_TRUE(kept && partial);
  write(*kept, "a whole report");
  write(*partial, "half a report");
  core::download_finished(app, *done);
  heard.clear();

  testing::internal::CaptureStderr();
  core::end_downloads(app);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "kestrin: the report \"" + partial->string() + "\" was not finished when the shell quit; its partial file is removed\n")
      << "the cancel's own failure says nothing more";
  EXPECT_EQ(cancelled, (std::vector<core::DownloadId>{*writing, *undecided}));
  EXPECT_EQ(files(), (Files{{"report.pdf", "the user's report"}, {kept->filename().string(), "a whole report"}}));
  ASSERT_EQ(heard.size(), 2u) << "each cancelled download ends as a failure";
  EXPECT_FALSE(heard[0].success);
  EXPECT_FALSE(heard[1].success);

  testing::internal::CaptureStderr();
  core::download_dropped(app, *writing);
  core::download_dropped(app, *undecided);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace kestrin::framework
