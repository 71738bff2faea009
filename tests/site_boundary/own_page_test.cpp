// The own-site test on the production site, the development site and a site whose origin is
// opaque, including the spellings a hostile page may use to pass for the site; and the
// navigation guard built on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/own_page.hpp"

namespace kestrin {
namespace {

struct Case {
  std::string address;
  bool own;
};

url::Url parsed(const std::string& text) {
  auto result = url::parse(text);
  if (!result.ok()) ADD_FAILURE() << "does not parse: " << text;
  return result.ok() ? result.value() : url::Url{};
}

void expect_cases(const std::string& site_text, const std::vector<Case>& cases) {
  const url::Url site = parsed(site_text);
  for (const auto& c : cases) {
    EXPECT_EQ(own_page(parsed(c.address), site), c.own) << c.address << " on site " << site_text;
  }
}

const std::string site = "https://app.kestrin.corvanta.health/";
const std::string dev_site = "http://127.0.0.1:5180/";

TEST(OwnPage, AddressesOnTheSiteHostPass) {
  expect_cases(site, {
      {"https://app.kestrin.corvanta.health/", true},
      {"https://app.kestrin.corvanta.health/reports/42?tab=summary#page-2", true},
      {"https://app.kestrin.corvanta.health:443/", true},
      {"https://APP.Kestrin.Corvanta.HEALTH/", true},
      {"HTTPS://app.kestrin.corvanta.health/", true},
      // Percent-encoded and international spellings that the host parser maps back onto H:
      // they name the very same host, so they are the site.
      {"https://%61pp.kestrin.corvanta.health/", true},
      {"https://\xEF\xBD\x81pp.kestrin.corvanta.health/", true},  // fullwidth "a"
      {"https://app\xE3\x80\x82kestrin.corvanta.health/", true},  // ideographic full stop
      // The userinfo is not the host: here the host is H.
      {"https://evil.example@app.kestrin.corvanta.health/", true},
      {"https://user:secret@app.kestrin.corvanta.health/", true},
  });
}

TEST(OwnPage, OtherSchemesPortsAndHostsFail) {
  expect_cases(site, {
      {"http://app.kestrin.corvanta.health/", false},
      {"https://app.kestrin.corvanta.health:8443/", false},
      {"wss://app.kestrin.corvanta.health/", false},
      {"ftp://app.kestrin.corvanta.health/", false},
      {"https://reports.app.kestrin.corvanta.health/", false},  // a sub-domain is another host
      {"https://kestrin.corvanta.health/", false},
      {"https://203.0.113.7/", false},  // an address never equals a domain
      {"https://[2001:db8::7]/", false},
  });
}

TEST(OwnPage, LookAlikeHostsFail) {
  expect_cases(site, {
      // The userinfo is not the host: here the host is evil.example.
      {"https://app.kestrin.corvanta.health@evil.example/", false},
      {"https://app.kestrin.corvanta.health:443@evil.example/", false},
      {"https://app.kestrin.corvanta.health.evil.example/", false},
      {"https://evilapp.kestrin.corvanta.health/", false},
      {"https://app.kestrin.corvanta.health./", false},  // the trailing dot is kept
      {"https://app.kestrin.corvanta.health%2eevil.example/", false},
      {"https://\xD0\xB0pp.kestrin.corvanta.health/", false},  // Cyrillic "a"
      {"https://xn--pp-6kc.kestrin.corvanta.health/", false},
  });
}

TEST(OwnPage, AboutAddressesPass) {
  expect_cases(site, {
      {"about:blank", true},
      {"about:srcdoc", true},
      {"ABOUT:blank", true},
      {"about:anything?at=all#really", true},
  });
}

TEST(OwnPage, BlobAddressesTakeTheOriginTheyWrap) {
  expect_cases(site, {
      {"blob:https://app.kestrin.corvanta.health/3f6c1a0e-5b1d-4c1e-9a57-2f0d3c8b9e41", true},
      {"blob:https://app.kestrin.corvanta.health:443/3f6c1a0e", true},
      {"blob:https://app.kestrin.corvanta.health/3f6c1a0e?x=1#y", true},
      {"blob:https://evil.example/3f6c1a0e", false},
      {"blob:https://evil.example/https://app.kestrin.corvanta.health/", false},
      {"blob:http://app.kestrin.corvanta.health/3f6c1a0e", false},
      {"blob:null/3f6c1a0e", false},  // made by a page with an opaque origin
      {"blob:not a url", false},
      {"blob:", false},
      {"blob://app.kestrin.corvanta.health/3f6c1a0e", false},  // no wrapped address at all
      // The wrapped address is judged by the same rules again, so a wrapped blob address
      // counts by the address it wraps in turn.
      {"blob:blob:https://app.kestrin.corvanta.health/3f6c1a0e", true},
      {"blob:blob:https://evil.example/3f6c1a0e", false},
      {"blob:blob:null/3f6c1a0e", false},
      // A wrapped about: address has an opaque origin; the about: rule is for the address
      // judged itself.
      {"blob:about:blank", false},
  });
}

TEST(OwnPage, OpaqueSchemesFail) {
  expect_cases(site, {
      {"javascript:alert(document.domain)", false},
      {"javascript://app.kestrin.corvanta.health/%0aalert(1)", false},
      {"data:text/html,<script>alert(1)</script>", false},
      {"file:///etc/passwd", false},
      {"file://app.kestrin.corvanta.health/", false},
      {"view-source:https://app.kestrin.corvanta.health/", false},
      {"kestrin://localhost/", false},
      {"mailto:care@kestrin.corvanta.health", false},
  });
}

TEST(OwnPage, DevelopmentSiteOnLoopbackAddress) {
  expect_cases(dev_site, {
      {"http://127.0.0.1:5180/", true},
      {"http://127.0.0.1:5180/quick?x#y", true},
      // Other spellings of the same IPv4 address are that address.
      {"http://0x7f.1:5180/", true},
      {"http://2130706433:5180/", true},
      {"http://0177.0.0.1:5180/", true},
      {"http://127.1:5180/", true},
      {"http://127.0.0.1.:5180/", true},
      {"blob:http://127.0.0.1:5180/3f6c1a0e", true},
      {"about:blank", true},
      {"http://127.0.0.1/", false},
      {"http://127.0.0.1:5181/", false},
      {"https://127.0.0.1:5180/", false},
      {"http://127.0.0.2:5180/", false},
      {"http://localhost:5180/", false},  // a domain never equals an address
      {"http://[::1]:5180/", false},
      {"http://[::ffff:127.0.0.1]:5180/", false},  // IPv6, though it maps the same address
      {"ws://127.0.0.1:5180/", false},
      {"blob:http://localhost:5180/3f6c1a0e", false},
  });
}

TEST(OwnPage, SiteWithOpaqueOriginLetsOnlyAboutPass) {
  expect_cases("file:///x/", {
      {"file:///x/", false},  // not even the site address itself
      {"file:///x/index.html", false},
      {"blob:file:///x/3f6c1a0e", false},
      {"https://app.kestrin.corvanta.health/", false},
      {"data:text/html,x", false},
      {"about:blank", true},
      {"about:srcdoc", true},
  });
}

TEST(OwnPage, AboutRuleLooksOnlyAtTheJudgedAddress) {
  expect_cases("about:blank", {
      {"about:blank", true},
      {"https://app.kestrin.corvanta.health/", false},
  });
}

TEST(NavigationGuard, AnswersOwnPageWhateverWebViewNavigates) {
  // Built from a temporary: the guard must keep its own copy of the site.
  const auto guard = navigation_guard(parsed(site));
  const std::vector<Case> targets = {
      {"https://app.kestrin.corvanta.health/quick", true},
      {"about:srcdoc", true},
      {"blob:https://app.kestrin.corvanta.health/3f6c1a0e", true},
      {"https://evil.example/", false},
      {"http://app.kestrin.corvanta.health/", false},
  };
  for (const std::string label : {"main", "quick", ""}) {
    const framework::WebViewRef web_view{{}, label};
    for (const auto& target : targets) {
      EXPECT_EQ(guard(web_view, parsed(target.address)), target.own)
          << target.address << " in web view '" << label << "'";
    }
  }
}

}  // namespace
}  // namespace kestrin
