// The check's order and each of its conditions, on small hand-made rules.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/access/access.hpp"

namespace {

using kestrin::framework::AccessRules;
using kestrin::framework::Grant;
using kestrin::framework::ScopeList;
using namespace kestrin::framework::access;

constexpr const char* key = "the-key";
constexpr const char* own = "https://app.example/page";
constexpr const char* other = "https://other.example/page";

Grant local_for(std::vector<std::string> windows, std::optional<std::size_t> scope = {}) {
  return Grant{.windows = std::move(windows), .webviews = {}, .local = true, .remote_urls = {},
               .scope = scope};
}

Grant remote_for(std::vector<std::string> windows, std::vector<std::string> urls) {
  return Grant{.windows = std::move(windows), .webviews = {}, .local = false,
               .remote_urls = std::move(urls), .scope = {}};
}

ScopeList tagged(const char* tag) { return ScopeList{{nlohmann::json{{"tag", tag}}}, {}}; }

struct Case {
  const char* description;
  AccessRules rules;
  CallInfo call;
  Verdict verdict;
  std::vector<std::string> scope_tags;  // admitted: the scope lists handed on, in order
};

CallInfo call(const char* command, const char* window, const char* page,
              const char* webview = nullptr) {
  return {command, window, webview ? webview : window, page, key};
}

std::vector<Case> cases() {
  AccessRules title_for_main;
  title_for_main.grants["plugin:window|title"] = {local_for({"main"})};

  AccessRules refused_locally = title_for_main;
  refused_locally.refusals["plugin:window|title"] = {local_for({"somewhere-else"})};

  AccessRules refused_remotely = title_for_main;
  refused_remotely.refusals["plugin:window|title"] = {remote_for({"main"}, {"https://*"})};

  AccessRules by_webview;
  by_webview.grants["plugin:window|title"] = {Grant{
      .windows = {"nope"}, .webviews = {"view-?"}, .local = true, .remote_urls = {}, .scope = {}}};

  AccessRules by_glob;
  by_glob.grants["plugin:window|title"] = {local_for({"panel-[0-9]*", "tool[!s]"})};

  AccessRules remote_grant;
  remote_grant.grants["plugin:window|title"] = {remote_for({"main"}, {"https://other.example/*"})};
  remote_grant.grants["show_main"] = {remote_for({"main"}, {"https://other.example/*"})};

  AccessRules checked_own;
  checked_own.own_commands_checked = true;
  checked_own.grants["show_main"] = {local_for({"main"})};

  AccessRules scoped;
  scoped.grants["plugin:opener|open_url"] = {local_for({"main"}, 2), local_for({"quick"}, 3),
                                             local_for({"ma*"}, 1), local_for({"main"})};
  scoped.scopes[1] = tagged("one");
  scoped.scopes[2] = tagged("two");
  scoped.scopes[3] = tagged("three");
  scoped.service_scopes["opener"] = tagged("opener-wide");
  scoped.service_scopes["window"] = tagged("window-wide");
  scoped.grants["plugin:window|title"] = {local_for({"main"})};

  AccessRules none;

  return {
      {"a grant for the exact name, window and origin", title_for_main,
       call("plugin:window|title", "main", own), Verdict::admitted, {}},
      {"a refusal for local pages wins, whatever labels it names", refused_locally,
       call("plugin:window|title", "main", own), Verdict::refused, {}},
      {"a refusal for remote pages leaves local ones alone", refused_remotely,
       call("plugin:window|title", "main", own), Verdict::admitted, {}},
      {"a web-view pattern admits whatever the window label", by_webview,
       call("plugin:window|title", "main", own, "view-1"), Verdict::admitted, {}},
      {"neither label pattern matches", by_webview,
       call("plugin:window|title", "main", own, "view-10"), Verdict::refused, {}},
      {"window glob with a range", by_glob, call("plugin:window|title", "panel-7b", own),
       Verdict::admitted, {}},
      {"window glob is case-sensitive", by_glob, call("plugin:window|title", "Panel-7", own),
       Verdict::refused, {}},
      {"window glob with a negated set", by_glob, call("plugin:window|title", "toolx", own),
       Verdict::admitted, {}},
      {"negated set excludes its member", by_glob, call("plugin:window|title", "tools", own),
       Verdict::refused, {}},
      {"a remote grant admits a page its pattern matches", remote_grant,
       call("plugin:window|title", "main", other), Verdict::admitted, {}},
      {"a remote grant does not admit a local page", remote_grant,
       call("plugin:window|title", "main", own), Verdict::refused, {}},
      {"a remote grant does not admit another remote page", remote_grant,
       call("plugin:window|title", "main", "https://other.example.net/"), Verdict::refused, {}},
      {"a remote page's shell command needs a grant, and has one", remote_grant,
       call("show_main", "main", other), Verdict::admitted, {}},
      {"a remote page's shell command without a grant", none, call("show_main", "main", other),
       Verdict::refused, {}},
      {"a local shell command needs no grant", none, call("show_main", "anything", own),
       Verdict::admitted, {}},
      {"with own commands checked a local shell command needs a grant", checked_own,
       call("hide_quick", "main", own), Verdict::refused, {}},
      {"with own commands checked a granted shell command runs", checked_own,
       call("show_main", "main", own), Verdict::admitted, {}},
      {"scope lists of the matched grants in grant order, then the service's", scoped,
       call("plugin:opener|open_url", "main", own), Verdict::admitted,
       {"two", "one", "opener-wide"}},
      {"only the matched grants' lists", scoped, call("plugin:opener|open_url", "mall", own),
       Verdict::admitted, {"one", "opener-wide"}},
      {"the service-wide list alone when no matched grant has a scope", scoped,
       call("plugin:window|title", "main", own), Verdict::admitted, {"window-wide"}},
      {"the channel-data fetch is admitted without a grant, even remotely", none,
       call("plugin:__channel__|fetch", "main", other), Verdict::admitted, {}},
      {"a page address that does not parse is remote", title_for_main,
       call("plugin:window|title", "main", "not an address"), Verdict::refused, {}},
      {"the shell's page scheme is local", title_for_main,
       call("plugin:window|title", "main", "kestrin://localhost/"), Verdict::admitted, {}},
      {"a blob address made by the site has its origin", title_for_main,
       call("plugin:window|title", "main", "blob:https://app.example/0b7c"), Verdict::admitted,
       {}},
      {"a data: page is remote", title_for_main,
       call("plugin:window|title", "main", "data:text/html,hi"), Verdict::refused, {}},
  };
}

TEST(CheckCall, EachConditionOfTheCheck) {
  const auto site = kestrin::url::parse("https://app.example/").value();
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.description);
    const CheckOutcome outcome = check_call(c.rules, site, key, c.call);
    EXPECT_EQ(outcome.verdict, c.verdict) << outcome.message;
    if (c.verdict == Verdict::refused) {
      EXPECT_EQ(outcome.message, "Command " + c.call.command + " not allowed by ACL");
    }
    std::vector<std::string> tags;
    for (const ScopeList& list : outcome.scope) tags.push_back(list.allow.at(0).at("tag"));
    EXPECT_EQ(tags, c.scope_tags);
  }
}

TEST(CheckCall, WrongKeyDropsBeforeAnythingElse) {
  const auto site = kestrin::url::parse("https://app.example/").value();
  AccessRules none;
  for (const char* command : {"plugin:__channel__|fetch", "show_main", "plugin:window|title"}) {
    SCOPED_TRACE(command);
    CallInfo c = call(command, "main", own);
    c.key = "not-the-key";
    const CheckOutcome outcome = check_call(none, site, key, c);
    EXPECT_EQ(outcome.verdict, Verdict::dropped);
    EXPECT_EQ(outcome.message.find("the-key"), std::string::npos);
    EXPECT_EQ(outcome.message.find("not-the-key"), std::string::npos);
  }
}

TEST(OriginKind, SiteWithAnOpaqueOriginMakesOnlyOwnSchemePagesLocal) {
  const auto site = kestrin::url::parse("file:///srv/app/index.html").value();
  const auto same_file = kestrin::url::parse("file:///srv/app/index.html").value();
  const auto shell_page = kestrin::url::parse("kestrin://localhost/").value();
  const auto other_scheme = kestrin::url::parse("shell://localhost/").value();
  EXPECT_EQ(origin_kind(same_file, site), OriginKind::remote);
  EXPECT_EQ(origin_kind(shell_page, site), OriginKind::local);
  EXPECT_EQ(origin_kind(shell_page, site, "shell"), OriginKind::remote);
  EXPECT_EQ(origin_kind(other_scheme, site, "shell"), OriginKind::local);
}

}  // namespace
