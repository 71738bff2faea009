// The main window's download hook: which downloads it accepts, and that an accepted one always
// lands directly in the Downloads folder under a free name, whatever the proposal was.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/downloads/download_proposal.hpp"
#include "shell/download_hook.hpp"
#include "scratch_folder.hpp"

namespace kestrin {
namespace {

namespace fs = std::filesystem;

const std::string site_blob = "blob:https://app.kestrin.corvanta.health/3f6c1a0e-5b1d-4c1e";

url::Url parsed(const std::string& text) {
  auto result = url::parse(text);
  if (!result.ok()) ADD_FAILURE() << "does not parse: " << text;
  return result.ok() ? result.value() : url::Url{};
}

framework::DownloadEvent requested(const std::string& address, fs::path proposal) {
  framework::DownloadEvent event;
  event.kind = framework::DownloadEventKind::requested;
  event.url = parsed(address);
  event.destination = std::move(proposal);
  return event;
}

class DownloadHook : public ::testing::Test {
 protected:
  DownloadHook() {
    fs::create_directory(downloads);
    hook = download_hook(parsed("https://app.kestrin.corvanta.health/"), downloads);
  }

  std::vector<fs::path> downloads_content() const {
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(downloads)) names.push_back(entry.path());
    return names;
  }

  testing::ScratchFolder home;
  fs::path downloads = home.path() / "Downloads";
  framework::DownloadHook hook;
  framework::WebViewRef main_view{{}, "main"};
};

TEST_F(DownloadHook, AcceptedDownloadIsPlacedDirectlyInDownloads) {
  const std::string long_name = std::string(296, 'r') + ".pdf";
  const std::string long_accented = std::string(2, 'x') + [] {
    std::string e;
    for (int i = 0; i < 150; ++i) e += "\xC3\xA9";  // "é" in UTF-8
    return e;
  }() + ".pdf";
  const struct {
    std::string address;
    fs::path proposal;
    std::string name;  // expected, in the Downloads folder
  } cases[] = {
      {site_blob, downloads / "report.pdf", "report.pdf"},
      {site_blob + "?download=1#top", downloads / "report.pdf", "report.pdf"},
      {"blob:https://app.kestrin.corvanta.health:443/3f6c1a0e", downloads / "a.pdf", "a.pdf"},
      // A wrapped about: address passes the own-site test by its scheme.
      {"blob:about:blank", downloads / "report.pdf", "report.pdf"},
      // Whatever folder the proposal names, only its final name is kept.
      {site_blob, home.path() / "elsewhere" / "report.pdf", "report.pdf"},
      {site_blob, "/etc/passwd", "passwd"},
      {site_blob, downloads / "../../x", "x"},
      {site_blob, "../../x", "x"},
      {site_blob, "relative.pdf", "relative.pdf"},
      // Proposals without a file name get the default one.
      {site_blob, "", "Kestrin report.pdf"},
      {site_blob, "/", "Kestrin report.pdf"},
      {site_blob, "..", "Kestrin report.pdf"},
      {site_blob, ".", "Kestrin report.pdf"},
      {site_blob, downloads / "..", "Kestrin report.pdf"},
      {site_blob, downloads / ".", "Kestrin report.pdf"},
      {site_blob, downloads / "", "Kestrin report.pdf"},
      {site_blob, downloads / "sub" / "..", "Kestrin report.pdf"},
      // Names made only of dots beyond "." and ".." are ordinary file names.
      {site_blob, downloads / "...", "..."},
      // Names the file system would refuse are shortened, keeping the extension and whole
      // UTF-8 sequences.
      {site_blob, downloads / long_name, std::string(251, 'r') + ".pdf"},
      {site_blob, downloads / long_accented, "xx" + long_accented.substr(2, 248) + ".pdf"},
      {site_blob, downloads / std::string(300, 'n'), std::string(255, 'n')},
      {site_blob, downloads / (std::string(251, 'k') + ".pdf"), std::string(251, 'k') + ".pdf"},
      {site_blob, downloads / "r\xE9sum\xE9.pdf", "r\xE9sum\xE9.pdf"},  // Latin-1, not UTF-8
      // The file system would see only the part before a NUL byte.
      {site_blob, downloads / std::string("report.pdf\0.sh", 14), "report.pdf"},
      {site_blob, downloads / std::string("\0evil", 5), "Kestrin report.pdf"},
  };
  for (const auto& c : cases) {
    auto event = requested(c.address, c.proposal);
    EXPECT_TRUE(hook(main_view, event)) << c.address << " " << c.proposal;
    EXPECT_EQ(event.destination, downloads / c.name) << c.address << " " << c.proposal;
    EXPECT_EQ(event.destination.parent_path(), downloads) << c.proposal;
  }
  EXPECT_TRUE(downloads_content().empty()) << "the hook only decides; it writes nothing";
}

TEST_F(DownloadHook, TakenNameGetsTheNextFreeNumber) {
  home.touch("Downloads/report.pdf");
  home.touch("Downloads/Kestrin report.pdf");
  home.touch("Downloads/" + std::string(251, 't') + ".pdf");
  const struct {
    fs::path proposal;
    std::string name;
  } cases[] = {
      {downloads / "report.pdf", "report (2).pdf"},
      {"/tmp/report.pdf", "report (2).pdf"},
      // A number would make the longest name too long: the name is shortened instead.
      {downloads / (std::string(251, 't') + ".pdf"), std::string(247, 't') + ".pdf"},
      {"", "Kestrin report (2).pdf"},
  };
  for (const auto& c : cases) {
    auto event = requested(site_blob, c.proposal);
    EXPECT_TRUE(hook(main_view, event)) << c.proposal;
    EXPECT_EQ(event.destination, downloads / c.name) << c.proposal;
  }
}

TEST_F(DownloadHook, SameReportThreeTimesWithTheFrameworksProposal) {
  // The framework numbers from (1) at the first dot; the hook keeps a proposal that is free.
  for (const std::string expected : {"report.pdf", "report (1).pdf", "report (2).pdf"}) {
    auto event = requested(site_blob, framework::propose_destination(downloads, "report.pdf"));
    ASSERT_TRUE(hook(main_view, event));
    EXPECT_EQ(event.destination, downloads / expected);
    home.touch("Downloads/" + expected);
  }
}

TEST_F(DownloadHook, RefusesEverythingButBlobsOfTheSite) {
  const std::string refused[] = {
      "https://app.kestrin.corvanta.health/report.pdf",
      "http://127.0.0.1:5180/report.pdf",
      "data:application/pdf;base64,JVBERi0xLjQK",
      "file:///home/ana/report.pdf",
      "blob:https://evil.example/3f6c1a0e",
      "blob:https://app.kestrin.corvanta.health.evil.example/3f6c1a0e",
      "blob:http://app.kestrin.corvanta.health/3f6c1a0e",
      "blob:https://app.kestrin.corvanta.health:8443/3f6c1a0e",
      "blob:null/3f6c1a0e",
      "blob:not a url",
      "blob:",
      "blob:/https://app.kestrin.corvanta.health/3f6c1a0e",
      "blob://app.kestrin.corvanta.health/3f6c1a0e",
      "blob:blob:https://evil.example/3f6c1a0e",
      "blob:data:text/plain,x",
  };
  for (const auto& address : refused) {
    auto event = requested(address, downloads / "report.pdf");
    EXPECT_FALSE(hook(main_view, event)) << address;
    EXPECT_EQ(event.destination, downloads / "report.pdf") << address;
  }
}

TEST_F(DownloadHook, FinishedEventChangesNothing) {
  const struct {
    std::string address;
    bool success;
    std::optional<fs::path> written;
  } cases[] = {
      {site_blob, true, downloads / "report.pdf"},
      {site_blob, false, std::nullopt},
      {"https://evil.example/x.pdf", false, downloads / "x.pdf"},
  };
  for (const auto& c : cases) {
    framework::DownloadEvent event;
    event.kind = framework::DownloadEventKind::finished;
    event.url = parsed(c.address);
    event.destination = "/somewhere/else.pdf";
    event.written = c.written;
    event.success = c.success;
    EXPECT_TRUE(hook(main_view, event)) << c.address;
    EXPECT_EQ(event.destination, "/somewhere/else.pdf");
    EXPECT_EQ(event.written, c.written);
    EXPECT_EQ(event.success, c.success);
    EXPECT_EQ(event.url.href(), parsed(c.address).href());
  }
  EXPECT_TRUE(downloads_content().empty());
}

}  // namespace
}  // namespace kestrin
