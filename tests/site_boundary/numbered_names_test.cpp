// The one free-name search under both numberings it serves: the web view's proposal ("report
// (1).pdf", split at the first dot, bytes kept) and the shell's placement ("report (2).pdf",
// split at the last dot as an extension, names read as text). Each row is one name with the
// names taken around it, answered under each numbering.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <set>
#include <string>

#include "base/numbered_names.hpp"

namespace kestrin {
namespace {

namespace fs = std::filesystem;

const std::string fffd = "\xEF\xBF\xBD";

TEST(NumberedNames, EachPlaceNumbersByItsOwnRule) {
  const struct {
    std::set<std::string> taken;
    std::string name;
    std::string proposal;   // proposal_numbering
    std::string placement;  // placement_numbering
  } cases[] = {
      {{}, "report.pdf", "report.pdf", "report.pdf"},
      {{"report.pdf"}, "report.pdf", "report (1).pdf", "report (2).pdf"},
      {{"report.pdf", "report (1).pdf"}, "report.pdf", "report (2).pdf", "report (2).pdf"},
      {{"report.pdf", "report (2).pdf"}, "report.pdf", "report (1).pdf", "report (3).pdf"},
      {{"notes"}, "notes", "notes (1)", "notes (2)"},
      {{"archive.tar.gz"}, "archive.tar.gz", "archive (1).tar.gz", "archive.tar (2).gz"},
      {{".profile"}, ".profile", " (1).profile", ".profile (2)"},
      {{"name."}, "name.", "name (1).", "name (2)."},
      {{"..profile"}, "..profile", " (1)..profile", ". (2).profile"},
      {{".."}, "..", " (1)..", ".. (2)"},
      {{"r\xFF.p\xFE"}, "r\xFF.p\xFE", "r\xFF (1).p\xFE", "r" + fffd + " (2).p" + fffd},
  };
  for (const auto& c : cases) {
    const auto exists = [&](const fs::path& path) {
      EXPECT_EQ(path.parent_path(), fs::path("/d")) << "the search stays in the folder";
      return c.taken.count(path.filename().native()) > 0;
    };
    EXPECT_EQ(free_name("/d/" + c.name, proposal_numbering, exists), fs::path("/d/" + c.proposal)) << c.name;
    EXPECT_EQ(free_name("/d/" + c.name, placement_numbering, exists), fs::path("/d/" + c.placement)) << c.name;
  }
}

TEST(NumberedNames, TheCounterEndsAtTheLargest32BitNumberWithoutWrapping) {
  const std::int32_t max = std::numeric_limits<std::int32_t>::max();
  std::set<std::string> asked;
  const auto all_taken = [&](const fs::path& path) {
    asked.insert(path.filename().native());
    return true;
  };
  Numbering numbering = placement_numbering;
  numbering.first = max - 1;
  EXPECT_EQ(free_name("/d/a.b", numbering, all_taken), std::nullopt);
  EXPECT_EQ(asked, (std::set<std::string>{"a.b", "a (" + std::to_string(max - 1) + ").b",
                                          "a (" + std::to_string(max) + ").b"}));

  const std::string last = "a (" + std::to_string(max) + ").b";
  numbering.first = max;
  EXPECT_EQ(free_name("/d/a.b", numbering, [&](const fs::path& path) { return path.filename() != last; }),
            fs::path("/d/" + last));
}

}  // namespace
}  // namespace kestrin
