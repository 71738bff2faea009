// The framework's destination proposal: the suggested name in the Downloads folder, numbered
// from (1) at the first dot while taken, and only ever a plain name in that folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "framework/core/downloads/download_proposal.hpp"
#include "scratch_folder.hpp"

namespace kestrin {
namespace {

namespace fs = std::filesystem;

TEST(ProposeDestination, NumbersTheSuggestedNameAtItsFirstDot) {
  const struct {
    std::vector<std::string> present;
    std::string suggested;
    std::string expected;
  } cases[] = {
      {{}, "report.pdf", "report.pdf"},
      {{"report.pdf"}, "report.pdf", "report (1).pdf"},
      {{"report.pdf", "report (1).pdf"}, "report.pdf", "report (2).pdf"},
      {{"archive.tar.gz"}, "archive.tar.gz", "archive (1).tar.gz"},
      {{"notes"}, "notes", "notes (1)"},
      {{".profile"}, ".profile", " (1).profile"},
      {{"name."}, "name.", "name (1)."},
      {{"..."}, "...", " (1)..."},
      {{"r\xE9port.pdf"}, "r\xE9port.pdf", "r\xE9port (1).pdf"},  // bytes kept as they are
  };
  for (const auto& c : cases) {
    testing::ScratchFolder downloads;
    for (const auto& name : c.present) downloads.touch(name);
    EXPECT_EQ(framework::propose_destination(downloads.path(), c.suggested),
              downloads.path() / c.expected)
        << c.suggested;
  }
}

TEST(ProposeDestination, KeepsOnlyAPlainName) {
  testing::ScratchFolder downloads;
  const fs::path no_name = downloads.path() / "";
  const struct {
    std::string suggested;
    fs::path expected;
  } cases[] = {
      {"../../x", downloads.path() / "x"},
      {"/etc/passwd", downloads.path() / "passwd"},
      {"reports/2024/report.pdf", downloads.path() / "report.pdf"},
      {std::string("report.pdf\0/../../x", 19), downloads.path() / "report.pdf"},
      {"", no_name},
      {".", no_name},
      {"..", no_name},
      {"reports/", no_name},
      {"reports/..", no_name},
      {std::string("\0report.pdf", 11), no_name},
  };
  for (const auto& c : cases) {
    const auto proposal = framework::propose_destination(downloads.path(), c.suggested);
    EXPECT_EQ(proposal, c.expected) << c.suggested;
    EXPECT_EQ(proposal.parent_path(), downloads.path()) << c.suggested;
  }
}

TEST(ProposeDestination, NumbersEndAtTheLargest32BitNumber) {
  constexpr auto last = std::numeric_limits<std::int32_t>::max();
  const fs::path downloads = "/downloads";
  const auto all_taken = [](const fs::path&) { return true; };
  EXPECT_EQ(framework::propose_destination_with(downloads, "report.pdf", all_taken, last - 1),
            downloads / "");
  const fs::path last_name = "/downloads/report (2147483647).pdf";
  const auto last_free = [&](const fs::path& p) { return p != last_name; };
  EXPECT_EQ(framework::propose_destination_with(downloads, "report.pdf", last_free, last - 1),
            last_name);
}

}  // namespace
}  // namespace kestrin
