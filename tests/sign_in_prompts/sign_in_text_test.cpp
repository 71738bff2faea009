// What the sign-in prompt says for each kind of request.
#include <gtest/gtest.h>

#include <string>

#include "framework/core/sign_in_prompts/sign_in_text.hpp"

namespace kestrin::framework {
namespace {

struct Case {
  const char* name;
  AskedBy by;
  std::uint16_t port;
  SignInScheme scheme;
  bool encrypted;
  bool retry;
  const char* heading;
  bool warns;
};

TEST(SignInText, SaysWhoAsksAndWarnsWhenThePasswordWouldTravelInTheClear) {
  const Case cases[] = {
      {"proxy, Basic", AskedBy::proxy, 3128, SignInScheme::basic, false, false,
       "The network's proxy ward:3128 asks you to sign in before Kestrin can reach its site.", true},
      {"proxy, NTLM", AskedBy::proxy, 8080, SignInScheme::ntlm, false, false,
       "The network's proxy ward:8080 asks you to sign in before Kestrin can reach its site.", false},
      {"proxy on port 80 names it", AskedBy::proxy, 80, SignInScheme::basic, false, false,
       "The network's proxy ward:80 asks you to sign in before Kestrin can reach its site.", true},
      {"site over TLS", AskedBy::site, 443, SignInScheme::basic, true, false, "The site ward asks you to sign in.",
       false},
      {"site over http", AskedBy::site, 80, SignInScheme::basic, false, true, "The site ward asks you to sign in.",
       true},
      {"site, Digest over http", AskedBy::site, 8443, SignInScheme::digest, false, false,
       "The site ward:8443 asks you to sign in.", false},
      {"site, unknown scheme over http", AskedBy::site, 80, SignInScheme::other, false, false,
       "The site ward asks you to sign in.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SignInRequest r;
    r.by = c.by;
    r.host = "ward";
    r.port = c.port;
    r.scheme = c.scheme;
    r.encrypted = c.encrypted;
    r.retry = c.retry;
    r.realm = "Staff <b>only</b>";
    SignInText text = sign_in_text(r, "Kestrin");
    EXPECT_EQ(text.heading, c.heading);
    EXPECT_EQ(password_travels_in_clear(r), c.warns);
    EXPECT_EQ(text.warning.empty(), !c.warns);
    EXPECT_EQ(text.retry.empty(), !c.retry);
    // The realm is the server's text: kept as it is, for the toolkit to draw as plain text.
    EXPECT_NE(text.realm.find("Staff <b>only</b>"), std::string::npos);
  }
}

TEST(SignInText, NoRealmNoRealmLine) {
  SignInRequest r;
  r.host = "ward";
  EXPECT_EQ(sign_in_text(r, "Kestrin").realm, "");
}

}  // namespace
}  // namespace kestrin::framework
