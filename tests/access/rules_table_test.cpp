// The rules the configuration resolves to, against every kind of caller the shell has.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/access/access.hpp"
#include "generated_rules.hpp"

namespace {

using kestrin::framework::AccessRules;
using namespace kestrin::framework::access;

constexpr const char* site_address = "https://app.kestrin.corvanta.health/";
constexpr const char* run_key = "k3y-of-this-run";

// Everything the capability "default" grants, written out by group.
const std::vector<std::string> granted_to_main = {
    "plugin:app|bundle_type", "plugin:app|framework_version", "plugin:app|identifier",
    "plugin:app|name", "plugin:app|register_listener", "plugin:app|remove_listener",
    "plugin:app|supports_multiple_windows", "plugin:app|version",

    "plugin:event|emit", "plugin:event|emit_to", "plugin:event|listen", "plugin:event|unlisten",

    "plugin:image|from_bytes", "plugin:image|from_path", "plugin:image|new", "plugin:image|rgba",
    "plugin:image|size",

    "plugin:menu|append", "plugin:menu|create_default", "plugin:menu|get", "plugin:menu|insert",
    "plugin:menu|is_checked", "plugin:menu|is_enabled", "plugin:menu|items", "plugin:menu|new",
    "plugin:menu|popup", "plugin:menu|prepend", "plugin:menu|remove", "plugin:menu|remove_at",
    "plugin:menu|set_accelerator", "plugin:menu|set_as_app_menu",
    "plugin:menu|set_as_help_menu_for_nsapp", "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp", "plugin:menu|set_checked",
    "plugin:menu|set_enabled", "plugin:menu|set_icon", "plugin:menu|set_text", "plugin:menu|text",

    "plugin:path|basename", "plugin:path|dirname", "plugin:path|extname", "plugin:path|is_absolute",
    "plugin:path|join", "plugin:path|normalize", "plugin:path|resolve",
    "plugin:path|resolve_directory",

    "plugin:resources|close",

    "plugin:tray|get_by_id", "plugin:tray|new", "plugin:tray|remove_by_id", "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template", "plugin:tray|set_icon_with_as_template",
    "plugin:tray|set_menu", "plugin:tray|set_show_menu_on_left_click",
    "plugin:tray|set_temp_dir_path", "plugin:tray|set_title", "plugin:tray|set_tooltip",
    "plugin:tray|set_visible",

    "plugin:webview|get_all_webviews", "plugin:webview|internal_toggle_devtools",
    "plugin:webview|webview_position", "plugin:webview|webview_size",

    "plugin:window|activity_name", "plugin:window|available_monitors",
    "plugin:window|current_monitor", "plugin:window|cursor_position",
    "plugin:window|get_all_windows", "plugin:window|inner_position", "plugin:window|inner_size",
    "plugin:window|internal_toggle_maximize", "plugin:window|is_always_on_top",
    "plugin:window|is_closable", "plugin:window|is_decorated", "plugin:window|is_enabled",
    "plugin:window|is_focused", "plugin:window|is_fullscreen", "plugin:window|is_maximizable",
    "plugin:window|is_maximized", "plugin:window|is_minimizable", "plugin:window|is_minimized",
    "plugin:window|is_resizable", "plugin:window|is_visible", "plugin:window|monitor_from_point",
    "plugin:window|outer_position", "plugin:window|outer_size", "plugin:window|primary_monitor",
    "plugin:window|scale_factor", "plugin:window|scene_identifier", "plugin:window|theme",
    "plugin:window|title",

    "plugin:oauth|start", "plugin:oauth|cancel",

    "plugin:opener|open_url",
};

// What the capability "quick-events" adds for the quick panel.
const std::set<std::string> granted_to_quick = {"plugin:event|emit", "plugin:event|emit_to",
                                                "plugin:event|listen", "plugin:event|unlisten"};

// Commands that exist (or look as if they might) and no page may run.
const std::vector<std::string> refused_everywhere = {
    "plugin:window|set_size",        "plugin:window|hide",
    "plugin:window|close",           "plugin:window|show",
    "plugin:window|set_position",    "plugin:window|create",
    "plugin:webview|create_webview_window",
    "plugin:app|show",
    "plugin:global-shortcut|register", "plugin:global-shortcut|register_all",
    "plugin:global-shortcut|unregister_all",
    "plugin:opener|open_path",       "plugin:opener|reveal_item_in_dir",
    "plugin:no-such-group|title",    "plugin:window|Title",
    "plugin:window",                 "plugin:window|title|x",
};

const std::vector<std::string> shell_commands = {"show_main", "hide_quick", "no_such_command"};

enum class Admits { main_grants, quick_grants, nothing };

struct Caller {
  const char* description;
  const char* window;
  const char* page;
  Admits service;        // which service commands it may run
  bool shell_commands;   // whether it may run the shell's own commands
};

const Caller callers[] = {
    {"own site in main", "main", "https://app.kestrin.corvanta.health/reports/7?tab=2#top",
     Admits::main_grants, true},
    {"own site in quick", "quick", "https://app.kestrin.corvanta.health/quick",
     Admits::quick_grants, true},
    {"own site, port spelt out, in main", "main", "https://app.kestrin.corvanta.health:443/",
     Admits::main_grants, true},
    {"shell page scheme in main", "main", "kestrin://localhost/index.html", Admits::main_grants,
     true},
    {"another origin in main", "main", "https://evil.example/", Admits::nothing, false},
    {"the site's host over http in main", "main", "http://app.kestrin.corvanta.health/",
     Admits::nothing, false},
    {"a sub-domain of the site in main", "main", "https://x.app.kestrin.corvanta.health/",
     Admits::nothing, false},
    {"another origin in quick", "quick", "https://evil.example/", Admits::nothing, false},
    {"about:blank in main", "main", "about:blank", Admits::nothing, false},
    {"own site in window \"Main\"", "Main", "https://app.kestrin.corvanta.health/",
     Admits::nothing, true},
    {"own site in window \"main \"", "main ", "https://app.kestrin.corvanta.health/",
     Admits::nothing, true},
};

bool admits(const Caller& caller, const std::string& command) {
  if (!command.starts_with("plugin:")) return caller.shell_commands;
  switch (caller.service) {
    case Admits::main_grants:
      return std::find(granted_to_main.begin(), granted_to_main.end(), command) !=
             granted_to_main.end();
    case Admits::quick_grants: return granted_to_quick.contains(command);
    case Admits::nothing: return false;
  }
  return false;
}

kestrin::url::Url parsed(const char* text) {
  auto url = kestrin::url::parse(text);
  EXPECT_TRUE(url.ok()) << text;
  return url.value();
}

CallInfo call_from(const Caller& caller, const std::string& command, const char* key) {
  return {command, caller.window, caller.window, caller.page, key};
}

TEST(ResolvedRules, DefaultGrantsExactlyTheListedCommandsToMainOnly) {
  const AccessRules rules = access_test::default_rules();
  std::set<std::string> resolved;
  for (const auto& [command, grants] : rules.grants) resolved.insert(command);
  const std::set<std::string> expected(granted_to_main.begin(), granted_to_main.end());
  ASSERT_EQ(granted_to_main.size(), expected.size()) << "a name is listed twice";
  for (const auto& command : expected) {
    EXPECT_TRUE(resolved.contains(command)) << "missing " << command;
  }
  for (const auto& command : resolved) {
    EXPECT_TRUE(expected.contains(command)) << "extra " << command;
  }

  for (const auto& [command, grants] : rules.grants) {
    SCOPED_TRACE(command);
    ASSERT_EQ(grants.size(), 1u);
    EXPECT_EQ(grants[0].windows, std::vector<std::string>{"main"});
    EXPECT_TRUE(grants[0].webviews.empty());
    EXPECT_TRUE(grants[0].local);
    EXPECT_TRUE(grants[0].remote_urls.empty());
    EXPECT_EQ(grants[0].scope.has_value(), command == "plugin:opener|open_url");
  }
  EXPECT_TRUE(rules.refusals.empty());
  EXPECT_TRUE(rules.service_scopes.empty());
  EXPECT_FALSE(rules.own_commands_checked);
  ASSERT_EQ(rules.scopes.size(), 1u);
  EXPECT_EQ(rules.scopes.begin()->second.allow.size(), 15u);
  EXPECT_TRUE(rules.scopes.begin()->second.deny.empty());
}

TEST(ResolvedRules, EveryCallerAndKeyAgainstGrantedAndRefusedCommands) {
  const AccessRules rules = access_test::shell_rules();
  const auto site = parsed(site_address);
  std::vector<std::string> commands = granted_to_main;
  commands.insert(commands.end(), refused_everywhere.begin(), refused_everywhere.end());
  commands.insert(commands.end(), shell_commands.begin(), shell_commands.end());

  for (const Caller& caller : callers) {
    for (const std::string& command : commands) {
      SCOPED_TRACE(std::string(caller.description) + ": " + command);

      const CheckOutcome right =
          check_call(rules, site, run_key, call_from(caller, command, run_key));
      if (admits(caller, command)) {
        EXPECT_EQ(right.verdict, Verdict::admitted) << right.message;
        EXPECT_EQ(right.scope.size(), command == "plugin:opener|open_url" ? 1u : 0u);
      } else {
        EXPECT_EQ(right.verdict, Verdict::refused);
        EXPECT_EQ(right.message, "Command " + command + " not allowed by ACL");
      }

      for (const char* wrong : {"k3y-of-another-run", "", "k3y-of-this-ru"}) {
        const CheckOutcome dropped =
            check_call(rules, site, run_key, call_from(caller, command, wrong));
        EXPECT_EQ(dropped.verdict, Verdict::dropped);
        EXPECT_EQ(dropped.message.find(run_key), std::string::npos) << dropped.message;
        if (*wrong) {
          EXPECT_EQ(dropped.message.find(wrong), std::string::npos) << dropped.message;
        }
        EXPECT_EQ(dropped.message.find('\n'), std::string::npos);
      }
    }
  }
}

}  // namespace
