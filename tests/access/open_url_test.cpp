// The opener's decision, against the scope the resolved rules hand to open_url from the main
// window, and against hand-made scopes for the refused values.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/access/access.hpp"
#include "generated_rules.hpp"

namespace {

using kestrin::framework::ScopeList;
using namespace kestrin::framework::access;

// The scope open_url runs with when the site's page in the main window calls it.
std::vector<ScopeList> main_window_scope() {
  const auto rules = access_test::shell_rules();
  const auto site = kestrin::url::parse("https://app.kestrin.corvanta.health/").value();
  const CheckOutcome outcome =
      check_call(rules, site, "k", {"plugin:opener|open_url", "main", "main",
                                    "https://app.kestrin.corvanta.health/", "k"});
  EXPECT_EQ(outcome.verdict, Verdict::admitted);
  return outcome.scope;
}

struct Case {
  std::string address;
  std::optional<std::string> program;
  bool opens;
};

const Case cases[] = {
    {"https://checkout.stripe.com/c/pay/cs_live_a1B2#fid=x", {}, true},
    {"https://checkout.stripe.com/", {}, true},
    {"https://checkout.stripe.com", {}, false},  // "/*" needs the "/"
    {"http://checkout.stripe.com/c/pay", {}, false},
    {"https://CHECKOUT.stripe.com/c/pay", {}, false},
    {"https://checkout.stripe.com.evil.example/", {}, false},
    {"https://checkout.stripe.com@evil.example/", {}, false},
    {"https://platform.openai.com/settings/organization/billing/overview", {}, true},
    {"https://platform.openai.com/settings/organization/billing/overview?x=1", {}, false},
    {"https://platform.openai.com/settings/organization/billing/overview/", {}, false},
    {"https://platform.openai.com/settings/organization/billing/overview#top", {}, false},
    {"https://platform.claude.com/settings/billing", {}, true},
    {"https://platform.claude.com/settings/billing/x", {}, false},
    {"https://www.linkedin.com/in/some-pathologist", {}, true},
    {"https://www.linkedin.com/company/x", {}, false},
    {"https://kestrin.corvanta.health/specialists/lung", {}, true},
    {"https://kestrin.corvanta.health/pricing", {}, false},
    {"https://auth.kestrin.corvanta.health/authorize?client_id=1", {}, true},
    {"https://kestrin.eu.auth0.com/u/login", {}, true},
    {"https://doi.org/10.1016/j.jtho.2021.01.001", {}, true},
    {"https://www.rcpath.org/resourceLibrary/dataset-lung.html", {}, true},
    {"https://www.rcpath.org/profession.html", {}, false},
    {"https://www.iccr-cancer.org/wp-content/uploads/2021/lung.pdf", {}, true},
    {"https://publications.iarc.who.int/610", {}, true},
    {"https://billing.stripe.com/p/session/x", {}, true},
    {"https://invoice.stripe.com/i/acct_1/x", {}, true},
    {"https://invoice.stripe.com/x", {}, false},
    {"https://pay.stripe.com/invoice/acct_1/x", {}, true},
    {"https://pay.stripe.com/receipts/x", {}, false},
    {"https://connect.stripe.com/setup/e/acct_1", {}, true},
    {"mailto:someone@kestrin.corvanta.health", {}, false},
    {"tel:+441234567890", {}, false},
    {"https://evil.example/", {}, false},
    {"", {}, false},
    // a named program is refused even for an address the list admits
    {"https://checkout.stripe.com/c/pay", "firefox", false},
    {"https://doi.org/10.1000/182", "", false},
};

TEST(OpenUrl, AgainstTheMainWindowsScope) {
  const std::vector<ScopeList> scope = main_window_scope();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address + (c.program ? " with " + *c.program : ""));
    const auto result = open_url_allowed(c.address, c.program, scope);
    EXPECT_EQ(result.ok(), c.opens);
    if (!c.opens) {
      std::string expected = "Not allowed to open url " + c.address;
      if (c.program) expected += " with " + *c.program;
      EXPECT_EQ(result.error(), expected);
    }
  }
}

TEST(OpenUrl, RefusedValuesComeFirstAndMalformedValuesMatchNothing) {
  const ScopeList wide{{nlohmann::json{{"url", "https://*"}}}, {}};
  const ScopeList refuse_one{{}, {nlohmann::json{{"url", "https://a.example/private/*"}}}};
  const ScopeList malformed{{nlohmann::json{{"url", 7}}, nlohmann::json("https://*"),
                             nlohmann::json{{"href", "https://*"}}},
                            {}};
  // A refusal in a later list still wins over an admission in an earlier one.
  EXPECT_TRUE(open_url_allowed("https://a.example/public", {}, {wide, refuse_one}).ok());
  EXPECT_FALSE(open_url_allowed("https://a.example/private/x", {}, {wide, refuse_one}).ok());
  EXPECT_FALSE(open_url_allowed("https://a.example/private/x", {}, {refuse_one, wide}).ok());
  EXPECT_FALSE(open_url_allowed("https://a.example/", {}, {malformed}).ok());
  EXPECT_FALSE(open_url_allowed("https://a.example/", {}, {}).ok());
}

}  // namespace
