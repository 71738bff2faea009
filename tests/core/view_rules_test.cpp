// What a view may do, as the core decides it: navigations pass every service's guard, no page
// opens a window, main documents the view cannot show or that come as attachments become
// downloads, and only audio capture alone is granted, and only to the site's own pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/view_rules.hpp"
#include "framework/backends/headless/headless.hpp"

namespace kestrin::framework {
namespace {

Builder site_builder(const char* site = "https://h.example/") {
  Builder builder;
  builder.context.frontend.kind = FrontendKind::url;
  builder.context.frontend.url = site;
  return builder;
}

TEST(ViewRules, ANavigationLoadsWhenItParsesAndEveryGuardAllowsIt) {
  std::vector<std::string> asked;
  Builder builder = site_builder();
  Service open;  // a service without a guard allows everything
  open.name = "open";
  Service hosts;
  hosts.name = "hosts";
  hosts.navigation = [&](const WebViewRef& view, const url::Url& target) {
    asked.push_back(view.label + " " + target.href());
    return url::serialize_host(target.host) != "evil.example";
  };
  Service schemes;
  schemes.name = "schemes";
  schemes.navigation = [](const WebViewRef&, const url::Url& target) { return target.scheme != "file"; };
  builder.services = {open, hosts, schemes};
  headless::ScopedApp scoped(std::move(builder));

  const struct {
    const char* uri;
    bool allowed;
  } cases[] = {
      {"https://h.example/reports", true},
      {"https://evil.example/", false},  // one guard says no
      {"file:///etc/passwd", false},     // the other guard says no
      {"about:blank", true},
      {"", false},  // what does not parse never loads
      {"not an address", false},
      {"https://[::1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(core::navigation_allowed(scoped.app, "main", c.uri), c.allowed) << c.uri;
  EXPECT_EQ(asked.front(), "main https://h.example/reports") << "the guard is told the view";
  EXPECT_EQ(asked.size(), 4u) << "guards hear only addresses that parse";

  for (const char* uri : {"https://h.example/", "https://evil.example/", "about:blank", ""})
    EXPECT_FALSE(core::new_window_allowed(uri)) << uri;
}

TEST(ViewRules, WhichResponsesBecomeDownloads) {
  using core::ResponseAnswer;
  const struct {
    bool main_document;
    bool view_can_show;
    const char* disposition;
    ResponseAnswer answer;
  } cases[] = {
      {true, true, "", ResponseAnswer::as_the_view_decides},
      {true, false, "", ResponseAnswer::download},
      {true, true, "attachment", ResponseAnswer::download},
      {true, true, "attachment; filename=\"report.pdf\"", ResponseAnswer::download},
      {true, true, "ATTACHMENT; filename=report.pdf", ResponseAnswer::download},
      {true, true, "inline; filename=report.pdf", ResponseAnswer::as_the_view_decides},
      {true, true, "attach", ResponseAnswer::as_the_view_decides},
      {true, true, " attachment", ResponseAnswer::as_the_view_decides},
      // A frame's resources are the view's to handle, whatever they are.
      {false, false, "attachment", ResponseAnswer::as_the_view_decides},
      {false, true, "attachment", ResponseAnswer::as_the_view_decides},
  };
  for (const auto& c : cases) {
    core::ResponseFacts facts{c.main_document, c.view_can_show, c.disposition};
    EXPECT_EQ(core::response_answer(facts), c.answer)
        << c.main_document << " " << c.view_can_show << " '" << c.disposition << "'";
  }
}

TEST(ViewRules, OnlyTheMicrophoneIsGrantedAndOnlyToTheSitesPages) {
  using Kind = core::PermissionRequest::Kind;
  const struct {
    const char* name;
    core::PermissionRequest request;
    bool granted;
  } cases[] = {
      {"dictation on the site", {Kind::capture, true, false, false, "https://h.example/notes?x=1"}, true},
      {"the site's root", {Kind::capture, true, false, false, "https://h.example/"}, true},
      {"camera too", {Kind::capture, true, true, false, "https://h.example/"}, false},
      {"the screen too", {Kind::capture, true, false, true, "https://h.example/"}, false},
      {"camera alone", {Kind::capture, false, true, false, "https://h.example/"}, false},
      {"nothing asked", {Kind::capture, false, false, false, "https://h.example/"}, false},
      {"another site", {Kind::capture, true, false, false, "https://evil.example/"}, false},
      {"another scheme", {Kind::capture, true, false, false, "http://h.example/"}, false},
      {"another port", {Kind::capture, true, false, false, "https://h.example:8443/"}, false},
      {"a subdomain", {Kind::capture, true, false, false, "https://a.h.example/"}, false},
      {"no page", {Kind::capture, true, false, false, ""}, false},
      {"the shell's page", {Kind::capture, true, false, false, "about:blank"}, false},
      {"not a capture", {Kind::other, true, false, false, "https://h.example/"}, false},
  };
  headless::ScopedApp scoped(site_builder());
  for (const auto& c : cases)
    EXPECT_EQ(core::permission_granted(*scoped.app.state, c.request), c.granted) << c.name;

  headless::ScopedApp no_site;  // an application without a front-end address grants nothing
  EXPECT_FALSE(core::permission_granted(*no_site.app.state, cases[0].request));
}

}  // namespace
}  // namespace kestrin::framework
