// The free-name search: its naming rules on a real folder, what counts as existing, names that
// are not UTF-8, and the end of the number range.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "shell/free_name.hpp"
#include "scratch_folder.hpp"

namespace kestrin {
namespace {

namespace fs = std::filesystem;

const std::string fffd = "\xEF\xBF\xBD";

TEST(Unused, NamingInAFolder) {
  const struct {
    std::vector<std::string> present;
    std::string name;
    std::string expected;
  } cases[] = {
      {{}, "report.pdf", "report.pdf"},
      {{"report.pdf"}, "report.pdf", "report (2).pdf"},  // never (1)
      {{"report.pdf", "report (2).pdf"}, "report.pdf", "report (3).pdf"},
      {{"report.pdf", "report (3).pdf"}, "report.pdf", "report (2).pdf"},
      {{"notes"}, "notes", "notes (2)"},
      {{"archive.tar.gz"}, "archive.tar.gz", "archive.tar (2).gz"},
      {{".profile"}, ".profile", ".profile (2)"},
      {{"name."}, "name.", "name (2)."},
      {{"..profile"}, "..profile", ". (2).profile"},
      {{"Kestrin report.pdf"}, "Kestrin report.pdf", "Kestrin report (2).pdf"},
  };
  for (const auto& c : cases) {
    testing::ScratchFolder folder;
    for (const auto& name : c.present) folder.touch(name);
    EXPECT_EQ(unused(folder.path() / c.name), folder.path() / c.expected) << c.name;
  }
}

TEST(Unused, ExistingMeansMetadataCanBeReadFollowingLinks) {
  testing::ScratchFolder folder;
  const auto file = folder.touch("file.txt");
  fs::create_directory(folder.path() / "folder.pdf");
  fs::create_symlink(file, folder.path() / "link.pdf");
  fs::create_symlink(folder.path() / "missing", folder.path() / "dangling.pdf");
  fs::create_symlink(folder.path() / "loop-b", folder.path() / "loop-a.pdf");
  fs::create_symlink(folder.path() / "loop-a.pdf", folder.path() / "loop-b");

  const struct {
    fs::path path;
    fs::path expected;
  } cases[] = {
      {folder.path() / "folder.pdf", folder.path() / "folder (2).pdf"},  // a folder is taken
      {folder.path() / "link.pdf", folder.path() / "link (2).pdf"},
      // Metadata that cannot be read counts as free, whatever the reason.
      {folder.path() / "dangling.pdf", folder.path() / "dangling.pdf"},                 // ENOENT
      {folder.path() / "loop-a.pdf", folder.path() / "loop-a.pdf"},                     // ELOOP
      {file / "report.pdf", file / "report.pdf"},                                       // ENOTDIR
      {folder.path() / std::string(300, 'n'), folder.path() / std::string(300, 'n')},  // too long
  };
  for (const auto& c : cases) EXPECT_EQ(unused(c.path), c.expected) << c.path;
}

// A user without search permission on the folder cannot read the metadata of what is in it.
// Root ignores permissions, so as root the check runs in a child that gives up root first.
TEST(Unused, MetadataWithoutPermissionCountsAsFree) {
  testing::ScratchFolder folder;
  const auto locked = folder.path() / "locked";
  fs::create_directory(locked);
  const auto report = locked / "report.pdf";
  folder.touch("locked/report.pdf");
  ::chmod(folder.path().c_str(), 0711);
  ::chmod(locked.c_str(), 0);

  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    struct stat info;
    if (::stat(report.c_str(), &info) == 0 || errno != EACCES) ::_exit(2);
    ::_exit(unused(report) == report ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::chmod(locked.c_str(), 0700);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot give up root here";
  ASSERT_NE(WEXITSTATUS(status), 2) << "stat did not fail with EACCES";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "unused did not return the unreadable path unchanged";
}

// How bytes become text is oauth::utf8_lossy's table (tests/oauth/utf8_test.cpp); here only that
// stem and extension both go through it and keep their places around the number.
TEST(Unused, BytesThatAreNotUtf8BecomeReplacementCharacters) {
  // Only the given name exists, so the answer is always its "(2)" variant.
  const struct {
    std::string name;
    std::string expected;
  } cases[] = {
      {"r\xE9sum\xE9.pdf", "r" + fffd + "sum" + fffd + " (2).pdf"},
      {"report.p\xFF" "f", "report (2).p" + fffd + "f"},
      {"caf\xC3\xA9.pdf", "caf\xC3\xA9 (2).pdf"},                // valid UTF-8 stays
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd + " (2)"},  // no extension
  };
  for (const auto& c : cases) {
    const fs::path path = fs::path("/downloads") / c.name;
    const auto exists = [&](const fs::path& p) { return p == path; };
    EXPECT_EQ(unused_with(path, exists), fs::path("/downloads") / c.expected) << c.name;
  }

  testing::ScratchFolder folder;
  folder.touch("r\xE9port.pdf");
  EXPECT_EQ(unused(folder.path() / "r\xE9port.pdf"), folder.path() / ("r" + fffd + "port (2).pdf"));
  EXPECT_EQ(unused(folder.path() / "fr\xE9" "e.pdf"), folder.path() / "fr\xE9" "e.pdf")
      << "a free name is returned as given, bytes and all";
}

TEST(Unused, NumbersEndAtTheLargest32BitNumber) {
  constexpr auto last = std::numeric_limits<std::int32_t>::max();
  const fs::path path = "/downloads/report.pdf";
  const fs::path last_name = "/downloads/report (2147483647).pdf";

  std::vector<fs::path> tried;
  const auto all_taken = [&](const fs::path& p) {
    tried.push_back(p);
    return true;
  };
  EXPECT_EQ(unused_with(path, all_taken, last - 1), fs::path());
  EXPECT_EQ(tried, (std::vector<fs::path>{path, "/downloads/report (2147483646).pdf", last_name}));

  const auto last_free = [&](const fs::path& p) { return p != last_name; };
  EXPECT_EQ(unused_with(path, last_free, last - 1), last_name);
}

}  // namespace
}  // namespace kestrin
