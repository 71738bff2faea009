// The path group's text operations against the answers of Node's path.posix (which site code is
// written against), the standard directories by name, number and platform base, and the group's
// commands as a page calls them, over platform answers of the test's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/commands/path_commands.hpp"
#include "framework/core/commands/path_text.hpp"

namespace kestrin::framework::paths {
namespace {

using Parts = std::vector<std::string>;

TEST(PathText, SinglePathOperations) {
  enum Op { norm, dir, base, ext };
  const struct {
    Op op;
    std::string path;
    std::string expected;
  } cases[] = {
      {norm, "", "."},
      {norm, ".", "."},
      {norm, "./", "./"},
      {norm, "..", ".."},
      {norm, "../", "../"},
      {norm, "/", "/"},
      {norm, "//", "/"},
      {norm, "///a//b", "/a/b"},
      {norm, "a/b/../c", "a/c"},
      {norm, "a/../../b", "../b"},
      {norm, "/../a", "/a"},
      {norm, "/a/b/./c/..", "/a/b"},
      {norm, "foo/..", "."},
      {norm, "foo/../", "./"},
      {norm, "./a/", "a/"},
      {norm, "a//b/", "a/b/"},
      {norm, "..a/b", "..a/b"},
      {norm, "a/..b/", "a/..b/"},
      {norm, ".../x", ".../x"},
      {norm, "/a/b/c/../../..", "/"},
      {norm, "../../x/..", "../.."},
      {norm, "a/./b/.", "a/b"},
      {norm, "/./", "/"},
      {norm, "a\\b", "a\\b"},
      {dir, "", "."},
      {dir, "/", "/"},
      {dir, "//", "/"},
      {dir, "a", "."},
      {dir, "/a", "/"},
      {dir, "a/b", "a"},
      {dir, "/a/b/", "/a"},
      {dir, "a//b", "a/"},
      {dir, "//a", "//"},
      {dir, "///a", "//"},
      {dir, "a/", "."},
      {dir, "/a/b//", "/a"},
      {base, "", ""},
      {base, "/", ""},
      {base, "a/b", "b"},
      {base, "/a/b/", "b"},
      {base, "a//", "a"},
      {ext, "", ""},
      {ext, "index.html", ".html"},
      {ext, "index.coffee.md", ".md"},
      {ext, "index.", "."},
      {ext, "index", ""},
      {ext, ".index", ""},
      {ext, ".index.md", ".md"},
      {ext, "..", ""},
      {ext, ".", ""},
      {ext, "...", "."},
      {ext, "..file", ".file"},
      {ext, "a/b.c/", ".c"},
      {ext, "file.ext//", ".ext"},
      {ext, "file./", "."},
      {ext, "a.b/c", ""},
      {ext, "/a/.b", ""},
      {ext, "a/..", ""},
      {ext, "x.y.", "."},
  };
  for (const auto& c : cases) {
    std::string got = c.op == norm  ? normalize(c.path)
                      : c.op == dir ? dirname(c.path)
                      : c.op == base ? basename(c.path)
                                     : extname(c.path);
    const char* names[] = {"normalize", "dirname", "basename", "extname"};
    EXPECT_EQ(got, c.expected) << names[c.op] << "(\"" << c.path << "\")";
  }
}

TEST(PathText, BasenameWithSuffix) {
  const struct {
    std::string path, ext, expected;
  } cases[] = {
      {"file.js", ".js", "file"},
      {"file.js", "js", "file."},
      {"file.js", "file.js", ""},
      {".js", ".js", ""},
      {"aaa/bbb", "bbb", "bbb"},
      {"aaa/bbb", "a/bbb", "bbb"},
      {"/aaa/bbb", "bb", "b"},
      {"file.js/", ".js", "file"},
      {"aaa/", "a", "aa"},
      {"a.js", ".JS", "a.js"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(basename(c.path, c.ext), c.expected) << "basename(\"" << c.path << "\", \"" << c.ext << "\")";
}

TEST(PathText, JoinAndResolve) {
  const struct {
    Parts parts;
    std::string joined, resolved;  // resolved against the working directory /tmp
  } cases[] = {
      {{}, ".", "/tmp"},
      {{""}, ".", "/tmp"},
      {{"", ""}, ".", "/tmp"},
      {{"a"}, "a", "/tmp/a"},
      {{"a", "b"}, "a/b", "/tmp/a/b"},
      {{"/a", "b", "../c"}, "/a/c", "/a/c"},
      {{"a", "", "b/"}, "a/b/", "/tmp/a/b"},
      {{"/", "a"}, "/a", "/a"},
      {{"a", "/b"}, "a/b", "/b"},
      {{"/a", "/b", "c"}, "/a/b/c", "/b/c"},
      {{"..", "a"}, "../a", "/a"},
      {{"./", "."}, ".", "/tmp"},
      {{"a", "..", ".."}, "..", "/"},
      {{"/a/", "b/"}, "/a/b/", "/a/b"},
      {{"/", ".."}, "/", "/"},
      {{"/x", "", "y"}, "/x/y", "/x/y"},
      {{"../../.."}, "../../..", "/"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& p : c.parts) shown += "\"" + p + "\" ";
    EXPECT_EQ(join(c.parts), c.joined) << "join " << shown;
    EXPECT_EQ(resolve(c.parts, "/tmp"), c.resolved) << "resolve " << shown;
  }
}

TEST(PathText, IsAbsolute) {
  EXPECT_TRUE(is_absolute("/"));
  EXPECT_TRUE(is_absolute("/a/.."));
  EXPECT_FALSE(is_absolute(""));
  EXPECT_FALSE(is_absolute("./a"));
  EXPECT_FALSE(is_absolute("~/a"));
}

TEST(StandardDirectories, NamesAndNumbersAgree) {
  const struct {
    long long number;
    const char* name;
  } table[] = {
      {1, "Audio"},       {2, "Cache"},     {3, "Config"},       {4, "Data"},      {5, "LocalData"},
      {6, "Document"},    {7, "Download"},  {8, "Picture"},      {9, "Public"},    {10, "Video"},
      {11, "Resource"},   {12, "Temp"},     {13, "AppConfig"},   {14, "AppData"},  {15, "AppLocalData"},
      {16, "AppCache"},   {17, "AppLog"},   {18, "Desktop"},     {19, "Executable"}, {20, "Font"},
      {21, "Home"},       {22, "Runtime"},  {23, "Template"},
  };
  for (const auto& entry : table) {
    auto by_number = directory_numbered(entry.number);
    auto by_name = directory_named(entry.name);
    ASSERT_TRUE(by_number && by_name) << entry.name;
    EXPECT_EQ(*by_number, *by_name) << entry.name;
    EXPECT_EQ(directory_name(*by_number), entry.name);
  }
  for (long long number : {0LL, 24LL, -1LL, 99LL}) EXPECT_FALSE(directory_numbered(number)) << number;
  for (const char* name : {"", "audio", "AUDIO", "Downloads", "App Data"}) EXPECT_FALSE(directory_named(name)) << name;
}

TEST(StandardDirectories, PathsFromPlatformBases) {
  DirectoryBases bases;
  bases.audio = "/home/ana/Music";
  bases.download = "/home/ana/Downloads";
  bases.desktop = "/home/ana/Desktop";
  bases.cache = "/home/ana/.cache";
  bases.config = "/home/ana/.config";
  bases.data = "/home/ana/.local/share";
  bases.temp = "/tmp";
  bases.home = "/home/ana";
  bases.runtime = "/run/user/1000";
  bases.executable = "/home/ana/.local/bin";
  bases.resource = "/opt/kestrin";
  const std::string id = "health.corvanta.kestrin";
  const struct {
    Directory directory;
    const char* expected;  // null: not available
  } cases[] = {
      {Directory::audio, "/home/ana/Music"},
      {Directory::cache, "/home/ana/.cache"},
      {Directory::config, "/home/ana/.config"},
      {Directory::data, "/home/ana/.local/share"},
      {Directory::local_data, "/home/ana/.local/share"},
      {Directory::download, "/home/ana/Downloads"},
      {Directory::resource, "/opt/kestrin"},
      {Directory::temp, "/tmp"},
      {Directory::app_config, "/home/ana/.config/health.corvanta.kestrin"},
      {Directory::app_data, "/home/ana/.local/share/health.corvanta.kestrin"},
      {Directory::app_local_data, "/home/ana/.local/share/health.corvanta.kestrin"},
      {Directory::app_cache, "/home/ana/.cache/health.corvanta.kestrin"},
      {Directory::app_log, "/home/ana/.local/share/health.corvanta.kestrin/logs"},
      {Directory::desktop, "/home/ana/Desktop"},
      {Directory::executable, "/home/ana/.local/bin"},
      {Directory::font, "/home/ana/.local/share/fonts"},
      {Directory::home, "/home/ana"},
      {Directory::runtime, "/run/user/1000"},
      {Directory::document, nullptr},
      {Directory::picture, nullptr},
      {Directory::public_share, nullptr},
      {Directory::video, nullptr},
      {Directory::template_, nullptr},
  };
  for (const auto& c : cases) {
    auto path = directory_path(c.directory, bases, id);
    if (c.expected) {
      ASSERT_TRUE(path.ok()) << directory_name(c.directory) << ": " << path.error();
      EXPECT_EQ(*path, c.expected) << directory_name(c.directory);
    } else {
      ASSERT_FALSE(path.ok()) << directory_name(c.directory);
      EXPECT_EQ(path.error(), directory_name(c.directory) + " directory not available");
    }
  }
  bases.cache.clear();
  auto app_cache = directory_path(Directory::app_cache, bases, id);
  ASSERT_FALSE(app_cache.ok());
  EXPECT_EQ(app_cache.error(), "AppCache directory not available");
}

}  // namespace
}  // namespace kestrin::framework::paths

namespace kestrin::framework::commands {
namespace {

using nlohmann::json;

TEST(PathGroup, CommandsCheckTheirArgumentsAndAskThePlatformOnlyWhenValid) {
  int bases_asked = 0;
  paths::DirectoryBases bases;
  bases.home = "/home/ana";
  bases.data = "/home/ana/.local/share";
  Service group = path_service({[&] {
                                  ++bases_asked;
                                  return bases;
                                },
                                [] { return std::string("/work/site"); },
                                [](const AppHandle&) { return std::string("health.corvanta.kestrin"); }});
  struct Case {
    const char* command;
    json args;
    json answer;  // null with an error
    const char* error = nullptr;
  };
  const char* not_text = "invalid args: path must be a string";
  const char* not_texts = "invalid args: paths must be an array of strings";
  const char* not_directory = "invalid args: directory must be a directory name or number";
  const Case cases[] = {
      {"basename", {{"path", "/a/b.txt"}, {"ext", ".txt"}}, "b"},
      {"basename", {{"path", "/a/b.txt"}, {"ext", nullptr}}, "b.txt"},
      {"basename", {{"path", "/a/b.txt"}}, "b.txt"},
      {"basename", {{"path", "/a/b.txt"}, {"ext", 3}}, nullptr, "invalid args: ext must be a string"},
      {"basename", {{"ext", ".txt"}}, nullptr, not_text},
      {"dirname", {{"path", "/a/b/"}}, "/a"},
      {"dirname", {{"path", 1}}, nullptr, not_text},
      {"extname", {{"path", "x.tar.gz"}}, ".gz"},
      {"extname", json::array({"x"}), nullptr, not_text},
      {"is_absolute", {{"path", "/x"}}, true},
      {"is_absolute", {{"path", ""}}, false},
      {"normalize", {{"path", "a//b/../c"}}, "a/c"},
      {"normalize", {{"path", nullptr}}, nullptr, not_text},
      {"join", {{"paths", json::array()}}, "."},
      {"join", {{"paths", {"a", "/b"}}}, "a/b"},
      {"join", {{"paths", {"a", 1}}}, nullptr, not_texts},
      {"join", {{"paths", "a"}}, nullptr, not_texts},
      {"resolve", {{"paths", {"x", "../y"}}}, "/work/site/y"},
      {"resolve", {{"paths", {"/x", "../y"}}}, "/y"},
      {"resolve", {{"paths", json::array()}}, "/work/site"},
      {"resolve", json::object(), nullptr, not_texts},
      {"resolve_directory", {{"directory", "Home"}}, "/home/ana"},
      {"resolve_directory", {{"directory", 21}, {"path", "a/b"}}, "/home/ana/a/b"},
      {"resolve_directory", {{"directory", "Home"}, {"path", ""}}, "/home/ana"},
      {"resolve_directory", {{"directory", "Home"}, {"path", nullptr}}, "/home/ana"},
      {"resolve_directory", {{"directory", "AppData"}}, "/home/ana/.local/share/health.corvanta.kestrin"},
      {"resolve_directory", {{"directory", 14}}, "/home/ana/.local/share/health.corvanta.kestrin"},
      {"resolve_directory", {{"directory", "Home"}, {"path", 5}}, nullptr, not_text},
      {"resolve_directory", {{"directory", 99}, {"path", 5}}, nullptr, "unknown directory 99"},
      {"resolve_directory", {{"directory", 0}}, nullptr, "unknown directory 0"},
      {"resolve_directory", {{"directory", -1}}, nullptr, "unknown directory -1"},
      {"resolve_directory", {{"directory", "home"}}, nullptr, "unknown directory home"},
      {"resolve_directory", {{"directory", 1.5}}, nullptr, not_directory},
      {"resolve_directory", {{"directory", nullptr}}, nullptr, not_directory},
      {"resolve_directory", json::object(), nullptr, not_directory},
  };
  int valid_directory_calls = 0;
  for (const Case& c : cases) {
    CommandCall call;
    call.args = c.args;
    auto answer = group.commands.at(c.command)(call);
    if (c.error) {
      ASSERT_FALSE(answer.ok()) << c.command << " " << c.args.dump() << " → " << answer->dump();
      EXPECT_EQ(answer.error(), c.error) << c.command << " " << c.args.dump();
      continue;
    }
    ASSERT_TRUE(answer.ok()) << c.command << " " << c.args.dump() << ": " << answer.error();
    EXPECT_EQ(*answer, c.answer) << c.command << " " << c.args.dump();
    if (std::string(c.command) == "resolve_directory") ++valid_directory_calls;
  }
  // The platform's directories are looked up for well-formed calls only.
  EXPECT_EQ(bases_asked, valid_directory_calls);

  // A directory the platform does not have is the page's error, not an empty path.
  CommandCall call;
  call.args = {{"directory", "Audio"}};
  EXPECT_FALSE(group.commands.at("resolve_directory")(call).ok());
}

}  // namespace
}  // namespace kestrin::framework::commands
