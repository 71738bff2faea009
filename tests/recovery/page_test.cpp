// The shell's recovery page: its words for each problem, its one button, and the escaping of the
// address and error text that come from outside.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "framework/core/recovery/recovery_page.hpp"

namespace kestrin::framework {
namespace {

std::string real_template() {
  std::ifstream in(KESTRIN_RECOVERY_TEMPLATE);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(RecoveryPage, EscapesTheCharactersThatMakeMarkup) {
  EXPECT_EQ(escape_html("a<b>&\"c\"'d'"), "a&lt;b&gt;&amp;&quot;c&quot;&#39;d&#39;");
  EXPECT_EQ(escape_html("&amp;"), "&amp;amp;");
  EXPECT_EQ(escape_html(std::string("x\0y", 3)), "x\xEF\xBF\xBDy");
  EXPECT_EQ(escape_html("Üñí \xF0\x9F\x94\xAC"), "Üñí \xF0\x9F\x94\xAC");
}

TEST(RecoveryPage, HostileAddressAndErrorTextStayText) {
  RecoveryPage page;
  page.problem = Problem::connection_refused;
  page.address = "http://127.0.0.1:5200/p?q=&lt;b&gt;\"><script>alert(1)</script>{{title}}";
  page.detail = "Could not connect: <img src=x onerror=alert(2)> {{button}}";
  std::string html = render_recovery_page(real_template(), page);
  EXPECT_EQ(html.find("<img"), std::string::npos);
  EXPECT_EQ(html.find("alert(1)</script>"), std::string::npos);
  EXPECT_NE(html.find("p?q=&amp;lt;b&amp;gt;&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;{{title}}"),
            std::string::npos);
  // Text put in is not expanded again.
  EXPECT_NE(html.find("&lt;img src=x onerror=alert(2)&gt; {{button}}"), std::string::npos);
  // The template's own script is the only one.
  std::size_t first = html.find("<script>");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(html.find("<script>", first + 1), std::string::npos);
}

TEST(RecoveryPage, EveryPlaceholderOfTheTemplateIsFilled) {
  for (Problem problem : {Problem::connection_refused, Problem::name_not_found, Problem::timed_out,
                          Problem::offline, Problem::connection_lost, Problem::not_private,
                          Problem::proxy_sign_in, Problem::crashed, Problem::out_of_memory,
                          Problem::other}) {
    RecoveryPage page;
    page.problem = problem;
    page.address = "https://app.example/";
    page.detail = "details";
    std::string html = render_recovery_page(real_template(), page);
    EXPECT_EQ(html.find("{{"), std::string::npos) << int(problem);
    EXPECT_NE(html.find("https://app.example/"), std::string::npos);
    // Offline: no outside resource of any kind.
    EXPECT_EQ(html.find("src="), std::string::npos);
    EXPECT_EQ(html.find("url("), std::string::npos);
    EXPECT_EQ(html.find("@import"), std::string::npos);
    EXPECT_EQ(html.find("<link"), std::string::npos);
  }
}

TEST(RecoveryPage, OneButtonTryAgainOrReloadAfterCrashes) {
  const struct {
    Problem problem;
    const char* button;
    const char* title;
  } cases[] = {
      {Problem::connection_refused, ">Try again</button>", "cannot reach its site"},
      {Problem::name_not_found, ">Try again</button>", "cannot reach its site"},
      {Problem::offline, ">Try again</button>", "cannot reach its site"},
      {Problem::not_private, ">Try again</button>", "This connection is not private"},
      {Problem::proxy_sign_in, ">Try again</button>", "proxy asked for a sign-in"},
      {Problem::crashed, ">Reload</button>", "The page stopped working"},
      {Problem::out_of_memory, ">Reload</button>", "The page stopped working"},
  };
  for (const auto& c : cases) {
    RecoveryPage page;
    page.problem = c.problem;
    std::string html = render_recovery_page(real_template(), page);
    EXPECT_NE(html.find(c.button), std::string::npos) << c.button;
    EXPECT_NE(html.find(c.title), std::string::npos) << c.title;
    EXPECT_EQ(html.find("<button", html.find("<button") + 1), std::string::npos);
  }
}

TEST(RecoveryPage, CertificateProblemsInPlainWords) {
  EXPECT_EQ(certificate_words(certificate_unknown_issuer),
            "The site's certificate could not be trusted: it was not issued by an authority this "
            "computer trusts.");
  EXPECT_EQ(certificate_words(certificate_expired | certificate_wrong_host),
            "The site's certificate could not be trusted: it belongs to another site; it has expired.");
  EXPECT_EQ(certificate_words(0), "The site's certificate could not be verified.");
  RecoveryPage page;
  page.problem = Problem::not_private;
  page.certificate = certificate_unknown_issuer;
  std::string html = render_recovery_page("{{detail}}", page);
  EXPECT_EQ(html, "The site&#39;s certificate could not be trusted: it was not issued by an authority this "
                  "computer trusts.");
}

TEST(RecoveryPage, UnknownPlaceholdersAndBracesStayAsTheyAre) {
  RecoveryPage page;
  page.address = "A";
  EXPECT_EQ(render_recovery_page("{{address}}{{nope}}{{ {{address}}{", page), "A{{nope}}{{ A{");
  EXPECT_EQ(render_recovery_page("", page), "");
}

// The site refused for want of the user's certificate: the page says so, and neither it nor the
// platform's words it leaves out blame the site's certificate.
TEST(RecoveryPage, ASiteThatWantsTheUsersCertificateIsNotCalledUntrusted) {
  RecoveryPage page;
  page.problem = Problem::certificate_required;
  page.address = "https://clinic.example/";
  page.detail = "Server required TLS certificate";
  std::string html = render_recovery_page("{{title}}|{{reason}}|{{hint}}|{{detail}}|{{button}}", page);
  EXPECT_EQ(html.rfind("The site asked for your certificate|", 0), 0u) << html;
  EXPECT_NE(html.find("|Try again"), std::string::npos) << html;
  for (const char* blame : {"not private", "could not be verified", "could not be trusted", "Server required"}) {
    EXPECT_EQ(html.find(blame), std::string::npos) << blame << " in " << html;
  }
  EXPECT_FALSE(offers_reload(Problem::certificate_required));
}

}  // namespace
}  // namespace kestrin::framework
