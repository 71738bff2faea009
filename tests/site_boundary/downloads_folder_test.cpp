// The Downloads-folder lookup: HOME first, the account database when HOME is unset or empty,
// and the setup error when neither gives a home.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "framework/core/downloads/downloads_folder.hpp"

namespace kestrin::framework {
namespace {

using Text = std::optional<std::string>;

TEST(DownloadsFolder, HomeVariableThenAccountDatabase) {
  const struct {
    Text home_env;
    Text account;
    Text expected;  // none: the lookup fails
  } cases[] = {
      {"/home/ana", "/var/lib/ana", "/home/ana/Downloads"},
      {"/home/ana", std::nullopt, "/home/ana/Downloads"},
      {"/home/ana/", "/var/lib/ana", "/home/ana/Downloads"},
      {"/", std::nullopt, "/Downloads"},
      {"", "/var/lib/ana", "/var/lib/ana/Downloads"},
      {std::nullopt, "/var/lib/ana", "/var/lib/ana/Downloads"},
      {std::nullopt, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"", "", std::nullopt},
      {std::nullopt, "", std::nullopt},
  };
  for (const auto& c : cases) {
    int asked = 0;
    const auto account = [&]() -> Text {
      ++asked;
      return c.account;
    };
    const auto folder = downloads_folder_from(c.home_env, account);
    const std::string label = c.home_env ? "HOME='" + *c.home_env + "'" : "HOME unset";
    if (c.expected) {
      ASSERT_TRUE(folder.ok()) << label << ": " << folder.error();
      EXPECT_EQ(folder.value(), std::filesystem::path(*c.expected).lexically_normal()) << label;
    } else {
      ASSERT_FALSE(folder.ok()) << label;
      EXPECT_EQ(folder.error(), "unknown path") << label;
    }
    EXPECT_EQ(asked, c.home_env && !c.home_env->empty() ? 0 : 1)
        << label << ": the account database is asked only when HOME does not decide";
  }
}

// Puts HOME back as it was when the test ends, however it ends.
struct HomeRestorer {
  Text original = std::getenv("HOME") ? Text(std::getenv("HOME")) : std::nullopt;
  ~HomeRestorer() {
    if (original) ::setenv("HOME", original->c_str(), 1); else ::unsetenv("HOME");
  }
};

// The real lookup reads this process's HOME and account entry.
TEST(DownloadsFolder, ReadsTheEnvironmentAndTheAccountDatabase) {
  const HomeRestorer restore_home;

  ::setenv("HOME", "/home/someone", 1);
  auto folder = downloads_folder();
  ASSERT_TRUE(folder.ok());
  EXPECT_EQ(folder.value(), "/home/someone/Downloads");

  const passwd* account = ::getpwuid(::getuid());
  for (const bool empty : {true, false}) {
    if (empty) ::setenv("HOME", "", 1); else ::unsetenv("HOME");
    folder = downloads_folder();
    if (account != nullptr && account->pw_dir != nullptr && *account->pw_dir != '\0') {
      ASSERT_TRUE(folder.ok());
      EXPECT_EQ(folder.value(), std::filesystem::path(account->pw_dir) / "Downloads");
    } else {
      ASSERT_FALSE(folder.ok());
      EXPECT_EQ(folder.error(), "unknown path");
    }
  }
}

}  // namespace
}  // namespace kestrin::framework
