// The private web data folder on a real file system: what it finds in the folder's place, what it
// leaves there, and what it must never change (parents, a link's target, another account's folder).
#include "framework/core/web_data/private_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using kestrin::framework::make_private_folder;
using kestrin::framework::PrivateFolderOutcome;

namespace {

mode_t mode_of(const fs::path& path) {
  struct stat seen {};
  EXPECT_EQ(::lstat(path.c_str(), &seen), 0) << path;
  return seen.st_mode & 07777;
}

void make_folder(const fs::path& path, mode_t mode) {
  fs::create_directories(path);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

class PrivateFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The umask the shell is most often started under, which gives 0755 folders.
    old_umask_ = ::umask(022);
    std::string pattern = (fs::temp_directory_path() / "kestrin-private-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);
  }
  void TearDown() override {
    ::umask(old_umask_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  fs::path root_;
  mode_t old_umask_ = 0;
};

struct Case {
  const char* name;
  // Puts whatever the case finds in place of root/share/app.
  std::function<void(const fs::path& root)> arrange;
  std::optional<PrivateFolderOutcome> outcome;  // nullopt: refused
  const char* reason_part;                      // in the refusal's text
  mode_t folder_mode;                           // of root/share/app (lstat) afterwards
};

TEST_F(PrivateFolder, EachThingFoundInTheFoldersPlace) {
  const Case cases[] = {
      {"missing, parent there", [](const fs::path& r) { make_folder(r / "share", 0755); },
       PrivateFolderOutcome::created, "", 0700},
      {"missing with its parent", [](const fs::path&) {}, PrivateFolderOutcome::created, "", 0700},
      {"0755", [](const fs::path& r) { make_folder(r / "share" / "app", 0755); }, PrivateFolderOutcome::tightened,
       "", 0700},
      {"0777", [](const fs::path& r) { make_folder(r / "share" / "app", 0777); }, PrivateFolderOutcome::tightened,
       "", 0700},
      {"0710 (group may pass)", [](const fs::path& r) { make_folder(r / "share" / "app", 0710); },
       PrivateFolderOutcome::tightened, "", 0700},
      {"0700", [](const fs::path& r) { make_folder(r / "share" / "app", 0700); }, PrivateFolderOutcome::kept, "",
       0700},
      {"0555 keeps its owner's bits", [](const fs::path& r) { make_folder(r / "share" / "app", 0555); },
       PrivateFolderOutcome::tightened, "", 0500},
      {"a file in the way",
       [](const fs::path& r) {
         make_folder(r / "share", 0755);
         std::ofstream(r / "share" / "app") << "not a folder";
         ::chmod((r / "share" / "app").c_str(), 0644);
       },
       std::nullopt, "is not a folder", 0644},
      {"a parent that is a file",
       [](const fs::path& r) { std::ofstream(r / "share") << "not a folder"; },
       std::nullopt, "cannot create", 0},
      {"a link to an open folder",
       [](const fs::path& r) {
         make_folder(r / "share", 0755);
         make_folder(r / "elsewhere", 0755);
         fs::create_directory_symlink(r / "elsewhere", r / "share" / "app");
       },
       std::nullopt, "other accounts may open", 0777},
      {"a link to a private folder",
       [](const fs::path& r) {
         make_folder(r / "share", 0755);
         make_folder(r / "elsewhere", 0700);
         fs::create_directory_symlink(r / "elsewhere", r / "share" / "app");
       },
       PrivateFolderOutcome::kept, "", 0777},
      {"a link to a file",
       [](const fs::path& r) {
         make_folder(r / "share", 0755);
         std::ofstream(r / "elsewhere") << "a file";
         fs::create_symlink(r / "elsewhere", r / "share" / "app");
       },
       std::nullopt, "something other than a folder", 0777},
      {"a link that leads nowhere",
       [](const fs::path& r) {
         make_folder(r / "share", 0755);
         fs::create_directory_symlink(r / "nowhere", r / "share" / "app");
       },
       std::nullopt, "leads nowhere", 0777},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path root = root_ / c.name;
    make_folder(root, 0755);
    c.arrange(root);
    const fs::path folder = root / "share" / "app";
    auto made = make_private_folder(folder);
    if (c.outcome) {
      ASSERT_TRUE(made.ok()) << made.error();
      EXPECT_EQ(*made, *c.outcome);
    } else {
      ASSERT_FALSE(made.ok());
      EXPECT_NE(made.error().find(c.reason_part), std::string::npos) << made.error();
    }
    if (c.folder_mode != 0) {
      EXPECT_EQ(mode_of(folder), c.folder_mode);
    }
    // Only the folder itself ever changes: its test root stays 0755, and a link's target is kept.
    EXPECT_EQ(mode_of(root), 0755);
    if (fs::is_directory(root / "elsewhere")) {  // a link's target
      EXPECT_EQ(mode_of(root / "elsewhere"), std::string(c.name) == "a link to a private folder" ? 0700 : 0755);
    }
  }
}

TEST_F(PrivateFolder, ParentsThatExistAreLeftAsTheyAreAndMissingOnesAreMadePrivate) {
  make_folder(root_ / "home", 0755);
  const fs::path folder = root_ / "home" / ".local" / "share" / "app";
  auto made = make_private_folder(folder);
  ASSERT_TRUE(made.ok()) << made.error();
  EXPECT_EQ(*made, PrivateFolderOutcome::created);
  EXPECT_EQ(mode_of(root_ / "home"), 0755);
  EXPECT_EQ(mode_of(root_ / "home" / ".local"), 0700);
  EXPECT_EQ(mode_of(root_ / "home" / ".local" / "share"), 0700);
  EXPECT_EQ(mode_of(folder), 0700);

  // The next start finds it private and changes nothing.
  auto again = make_private_folder(folder);
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(*again, PrivateFolderOutcome::kept);
}

TEST_F(PrivateFolder, AFolderMadeUnderAStrictUmaskStillLetsItsOwnerIn) {
  ::umask(0277);
  const fs::path folder = root_ / "app";
  auto made = make_private_folder(folder);
  ASSERT_TRUE(made.ok()) << made.error();
  EXPECT_EQ(mode_of(folder), 0700);
}

TEST_F(PrivateFolder, FilesInsideAreNotChanged) {
  make_folder(root_ / "app", 0755);
  std::ofstream(root_ / "app" / "data.sqlite") << "stored";
  ASSERT_EQ(::chmod((root_ / "app" / "data.sqlite").c_str(), 0644), 0);
  ASSERT_TRUE(make_private_folder(root_ / "app").ok());
  EXPECT_EQ(mode_of(root_ / "app"), 0700);
  EXPECT_EQ(mode_of(root_ / "app" / "data.sqlite"), 0644);
}

TEST_F(PrivateFolder, AnotherAccountsFolderIsRefusedAndLeftAsItIs) {
  if (::geteuid() != 0) GTEST_SKIP() << "handing a folder to another account needs root";
  const fs::path folder = root_ / "app";
  make_folder(folder, 0755);
  ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
  auto made = make_private_folder(folder);
  ASSERT_FALSE(made.ok());
  EXPECT_NE(made.error().find("belongs to another account"), std::string::npos) << made.error();
  EXPECT_EQ(mode_of(folder), 0755);
}

}  // namespace
