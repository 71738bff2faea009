// Every command group through the one registry, as a page reaches it: a framed page call on the
// headless backend, admitted by the access rules, answered by the group's table over the core's
// records and the backend's answers in memory. Each case is a few calls in a fresh application
// with the windows "main" and "quick"; an answer is checked by its beginning.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "framework/api/global_shortcut.hpp"
#include "framework/api/opener.hpp"
#include "framework/backends/headless/headless.hpp"
#include "framework/core/commands/group_registry.hpp"

namespace kestrin::framework {
namespace {

// A PNG's signature and a few bytes: PNG data as the format check reads it, which the headless
// backend decodes only when the test told it the pixels.
const std::vector<std::uint8_t> png_data{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13};
const std::vector<std::uint8_t> other_png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 1, 2, 3, 4};

std::string bytes_json(const std::vector<std::uint8_t>& bytes) { return nlohmann::json(bytes).dump(); }

// A file holding png_data, in a folder of its own for the run.
std::filesystem::path png_file() {
  static const std::filesystem::path path = [] {
    std::string folder = (std::filesystem::temp_directory_path() / "kestrin-groups-XXXXXX").string();
    if (!::mkdtemp(folder.data())) std::abort();
    std::filesystem::path file = std::filesystem::path(folder) / "icon.png";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png_data.data()), static_cast<std::streamsize>(png_data.size()));
    return file;
  }();
  return path;
}

struct Step {
  std::string command;  // "plugin:<group>|<command>"
  std::string args;     // JSON text
  std::string answer;   // how the answer text begins
};

struct GroupCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> log = {};  // the backend's steps the calls made, in order (when given)
};

void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.name; }

Builder group_builder() {
  Builder builder;
  builder.context.product_name = "Kestrin Test";
  builder.context.identifier = "org.example.kestrin";
  builder.context.frontend.kind = FrontendKind::url;
  builder.context.frontend.url = "https://h.example/";
  builder.services.push_back(opener_service(false));
  builder.services.push_back(global_shortcut_service([](const AppHandle&, const Hotkey&, const ShortcutEvent&) {}));
  return builder;
}

class Groups : public ::testing::TestWithParam<GroupCase> {};

TEST_P(Groups, AnswerThroughTheOneRegistry) {
  const GroupCase& c = GetParam();
  Builder builder = group_builder();
  // The opener may open the site's own addresses, and nothing else.
  builder.context.rules.scopes[0] = ScopeList{{nlohmann::json{{"url", "https://h.example/*"}}}, {}};
  Grant anywhere;
  anywhere.windows = {"*"};
  anywhere.scope = 0;
  for (const Step& step : c.steps) builder.context.rules.grants[step.command] = {anywhere};
  headless::ScopedApp scoped(std::move(builder));
  const AppHandle& app = scoped.app;
  headless::Headless& backend = headless::backend_of(app);
  backend.images[png_data] = Image{1, 1, {1, 2, 3, 4}};
  backend.failing.insert("open");
  auto address = url::parse("https://h.example/");
  for (const char* label : {"main", "quick"})
    ASSERT_TRUE(create_window(app, label, address.value(), WindowAttributes{}).ok());
  (void)backend.take_log();

  for (const Step& step : c.steps) {
    std::string posted = "{\"key\":\"key\",\"cmd\":" + nlohmann::json(step.command).dump() + ",\"args\":" + step.args + "}";
    std::optional<std::string> answer = headless::page_call(app, "main", posted);
    ASSERT_TRUE(answer) << step.command << " was dropped";
    EXPECT_TRUE(answer->starts_with(step.answer)) << step.command << " " << step.args << "\n  answered " << *answer
                                                  << "\n  expected " << step.answer << "…";
  }
  if (!c.log.empty()) {
    std::vector<std::string> log;
    for (std::string& line : backend.take_log())
      if (line != "post") log.push_back(std::move(line));
    EXPECT_EQ(log, c.log);
  }
}

const std::string png_path = png_file().string();
const std::string png_folder = png_file().parent_path().string();

INSTANTIATE_TEST_SUITE_P(
    Registry, Groups,
    ::testing::Values(
        GroupCase{"app", {{"plugin:app|name", "{}", R"([true,"Kestrin Test"])"},
                          {"plugin:app|identifier", "{}", R"([true,"org.example.kestrin"])"},
                          {"plugin:app|framework_version", "{}", R"([true,"0.0.0"])"},
                          {"plugin:app|register_listener", R"({"event":"exit","handler":7})", "[true,1]"},
                          {"plugin:app|remove_listener", R"({"id":1})", "[true,null]"},
                          {"plugin:app|remove_listener", R"({"id":"one"})", R"([false,"invalid args: id must be a number"])"}}},
        GroupCase{"event",
                  {{"plugin:event|listen", R"({"event":"e","handler":3})", "[true,1]"},
                   {"plugin:event|emit_to", R"({"event":"e","target":"main","payload":5})", "[true,null]"},
                   {"plugin:event|listen", R"({"handler":3})", R"([false,"invalid args: event must be a string"])"},
                   {"plugin:event|emit_to", R"({"event":"e","target":{"kind":"Window"}})",
                    R"([false,"invalid target: missing label"])"}},
                  {"event main e 5"}},
        GroupCase{"image",
                  {{"plugin:image|new", R"({"rgba":[9,8,7,6],"width":1,"height":1})", "[true,1]"},
                   {"plugin:image|size", R"({"rid":1})", R"([true,{"height":1,"width":1}])"},
                   {"plugin:image|from_bytes", R"({"bytes":)" + bytes_json(png_data) + "}", "[true,2]"},
                   {"plugin:image|rgba", R"({"rid":2})", "[true,[1,2,3,4]]"},
                   {"plugin:image|from_bytes", R"({"bytes":)" + bytes_json(other_png) + "}",
                    R"([false,"cannot decode image: not an image the headless backend knows"])"},
                   {"plugin:image|from_bytes", R"({"bytes":[1,2,3]})",
                    R"([false,"unsupported image format: expected PNG or JPEG"])"},
                   {"plugin:image|size", R"({"rid":9})", R"([false,"unknown resource id 9"])"}}},
        // The file system as it is: a regular file reads, a folder, a device or no file at all is refused
        // before anything is read.
        GroupCase{"image_files",
                  {{"plugin:image|from_path", R"({"path":)" + nlohmann::json(png_path).dump() + "}", "[true,1]"},
                   {"plugin:image|from_path", R"({"path":)" + nlohmann::json(png_folder).dump() + "}",
                    R"([false,"not a regular file: )" + png_folder},
                   {"plugin:image|from_path", R"({"path":"/dev/zero"})", R"([false,"not a regular file: /dev/zero"])"},
                   {"plugin:image|from_path", R"({"path":"/no/such/icon.png"})",
                    R"([false,"cannot read /no/such/icon.png: No such file or directory"])"}}},
        GroupCase{"resources",
                  {{"plugin:image|new", R"({"rgba":[9,8,7,6],"width":1,"height":1})", "[true,1]"},
                   {"plugin:resources|close", R"({"rid":1})", "[true,null]"},
                   {"plugin:image|size", R"({"rid":1})", R"([false,"unknown resource id 1"])"}}},
        GroupCase{"menu",
                  {{"plugin:menu|new", R"({"kind":"Menu","options":{"items":[{"text":"Open"}]}})", "[true,"},
                   {"plugin:menu|popup", R"({"rid":99})", "[false,"}}},
        GroupCase{"tray",
                  {{"plugin:tray|new", R"({"id":"t","tooltip":"Kestrin"})", R"([true,{"id":"t","rid":)"},
                   {"plugin:tray|get_by_id", R"({"id":"t"})", "[true,"},
                   {"plugin:tray|remove_by_id", R"({"id":"nope"})", "[true,false]"}}},
        GroupCase{"path",
                  {{"plugin:path|join", R"({"paths":["a","b/../c"]})", R"([true,"a/c"])"},
                   {"plugin:path|basename", R"({"path":"/x/y.txt","ext":".txt"})", R"([true,"y"])"},
                   {"plugin:path|join", R"({"paths":"a"})", "[false,"}}},
        GroupCase{"webview",
                  {{"plugin:webview|get_all_webviews", "{}",
                    R"([true,[{"label":"main","windowLabel":"main"},{"label":"quick","windowLabel":"quick"}]])"},
                   {"plugin:webview|webview_size", R"({"label":"quick"})", R"([true,{"height":600,"width":800}])"},
                   {"plugin:webview|webview_position", "{}", R"([true,{"x":0,"y":0}])"},
                   {"plugin:webview|internal_toggle_devtools", "{}", "[true,null]"},
                   {"plugin:webview|webview_size", R"({"label":"gone"})", R"([false,"webview not found: gone"])"},
                   {"plugin:webview|webview_size", R"({"label":7})", R"([false,"invalid args: label must be a string"])"}},
                  {"devtools main"}},
        GroupCase{"window",
                  {{"plugin:window|get_all_windows", "{}", R"([true,["main","quick"]])"},
                   {"plugin:window|inner_size", "{}", R"([true,{"height":600,"width":800}])"},
                   {"plugin:window|is_visible", R"({"label":"quick"})", "[true,true]"},
                   {"plugin:window|theme", "{}", R"([true,"light"])"},
                   {"plugin:window|primary_monitor", "{}", R"([true,{"name":"headless","position":{"x":0,"y":0})"},
                   {"plugin:window|monitor_from_point", R"({"x":5000,"y":5})", "[true,null]"},
                   {"plugin:window|cursor_position", "{}", R"([false,"no pointer device"])"},
                   {"plugin:window|is_maximized", "{}", "[true,false]"},
                   {"plugin:window|internal_toggle_maximize", "{}", "[true,null]"},
                   {"plugin:window|is_maximized", "{}", "[true,true]"},
                   {"plugin:window|title", R"({"label":"gone"})", R"([false,"window not found: gone"])"}},
                  {"maximize main"}},
        GroupCase{"opener",
                  {{"plugin:opener|open_url", R"({"url":"https://h.example/doc"})", R"([false,"failed to open https://h.example/doc"])"},
                   {"plugin:opener|open_url", R"({"url":"https://elsewhere.example/"})",
                    R"([false,"Not allowed to open url https://elsewhere.example/"])"},
                   {"plugin:opener|open_url", R"({"url":5})", R"([false,"invalid args: url must be a string"])"}},
                  {"open https://h.example/doc"}},
        GroupCase{"global_shortcut",
                  {{"plugin:global-shortcut|register", R"({"shortcut":"Control+K"})", "[true,null]"},
                   {"plugin:global-shortcut|is_registered", R"({"shortcut":"Control+K"})", "[true,true]"},
                   {"plugin:global-shortcut|register", R"({"shortcut":"Control+Nope"})", "[false,"}}},
        GroupCase{"unknown",
                  {{"plugin:nosuch|call", "{}", R"([false,"Command plugin:nosuch|call not found"])"},
                   {"plugin:window|nosuch", "{}", R"([false,"Command plugin:window|nosuch not found"])"}}}),
    [](const ::testing::TestParamInfo<GroupCase>& param) { return std::string(param.param.name); });

// The table names each group once, and each is made once a run: later calls find the same one.
TEST(GroupRegistry, EveryFrameworkGroupIsFoundOnceAndKept) {
  headless::ScopedApp scoped;
  core::AppCore& core = *scoped.app.state;
  std::set<std::string_view> names;
  for (const core::GroupMaker& maker : core::framework_groups()) {
    EXPECT_TRUE(names.insert(maker.name).second) << maker.name << " twice";
    const Service* group = core::find_group(core, maker.name);
    ASSERT_NE(group, nullptr) << maker.name;
    EXPECT_EQ(group->name, maker.name);
    EXPECT_EQ(core::find_group(core, maker.name), group) << maker.name << " made again";
  }
  EXPECT_EQ(names, (std::set<std::string_view>{"app", "event", "image", "menu", "path", "resources", "tray",
                                               "webview", "window"}));
  EXPECT_EQ(core::find_group(core, "opener"), nullptr) << "the opener is the shell's to register";
}

}  // namespace
}  // namespace kestrin::framework
