// The choice of a certificate for each site, held for the run and dropped when the site refuses,
// and the prompts' words: names taken out of distinguished names as written by GnuTLS, expiry
// dates, and the PIN prompt's warnings.
#include <gtest/gtest.h>

#include "framework/core/client_certificates/client_certificates.hpp"

namespace kestrin::framework {
namespace {

TEST(CertificateChoices, EachSiteKeepsItsOwnChoiceUntilItRefuses) {
  CertificateChoices choices;
  const CertificatePlace clinic{"clinic.example", 443}, other_port{"clinic.example", 8443};
  EXPECT_FALSE(held_choice(choices, clinic));
  hold_choice(choices, clinic, CertificateChoice{"pkcs11:id=%01;type=cert"});
  hold_choice(choices, other_port, CertificateChoice{});  // "no certificate" is a choice too
  ASSERT_TRUE(held_choice(choices, clinic));
  EXPECT_EQ(held_choice(choices, clinic)->certificate_uri, "pkcs11:id=%01;type=cert");
  ASSERT_TRUE(held_choice(choices, other_port));
  EXPECT_FALSE(held_choice(choices, other_port)->certificate_uri);
  forget_choice(choices, clinic);
  EXPECT_FALSE(held_choice(choices, clinic));
  EXPECT_TRUE(held_choice(choices, other_port));
}

struct NameCase {
  const char* dn;
  const char* name;
};

TEST(CertificateText, TheCommonNameOfADistinguishedName) {
  const NameCase cases[] = {
      {"CN=Dr Alice Example,O=Kestrin Test Hospital", "Dr Alice Example"},
      {"O=Kestrin Test Hospital,CN=Dr Alice Example", "Dr Alice Example"},
      {"CN=Example\\, Alice,O=Clinic", "Example, Alice"},  // an escaped comma stays in the value
      {"UID=7+CN=Alice,O=Clinic", "Alice"},               // a part of several attributes
      {"O=Clinic,OU=Cardiology", "O=Clinic,OU=Cardiology"},  // no common name: the whole name
      {"CN=", "CN="},
      {"", ""},
  };
  for (const NameCase& c : cases) EXPECT_EQ(common_name(c.dn), c.name) << c.dn;
}

TEST(CertificateText, ALineSaysWhoWhoIssuedAndWhenItEnds) {
  ClientCertificate certificate;
  certificate.subject = "CN=Dr Alice Example,O=Kestrin Test Hospital";
  certificate.issuer = "CN=Kestrin Test Hospital CA";
  certificate.token = "Kestrin Card";
  certificate.expires = 1800000000;  // 2027-01-15 08:00 UTC
  CertificateLine line = certificate_line(certificate, 1700000000);
  EXPECT_EQ(line.label, "Dr Alice Example \u2014 issued by Kestrin Test Hospital CA \u2014 expires 2027-01-15");
  EXPECT_NE(line.description.find("CN=Dr Alice Example,O=Kestrin Test Hospital"), std::string::npos);
  EXPECT_NE(line.description.find("Kestrin Card"), std::string::npos);
  EXPECT_EQ(certificate_line(certificate, 1900000000).label.substr(line.label.size() - 18),
            "expired 2027-01-15");
}

TEST(CertificateText, ThePromptsSayWhoAsksAndWhatWentWrong) {
  const CertificatePlace clinic{"clinic.example", 443}, ported{"clinic.example", 5260};
  EXPECT_NE(certificate_prompt_text(clinic, 1).message.find("clinic.example asks"), std::string::npos);
  EXPECT_NE(certificate_prompt_text(ported, 1).message.find("clinic.example:5260"), std::string::npos);
  EXPECT_NE(certificate_prompt_text(clinic, 0).note.find("No certificate was found"), std::string::npos);

  struct PinCase {
    bool again, last_try;
    const char* warning;
  };
  const PinCase cases[] = {
      {false, false, ""},
      {true, false, "The PIN was not accepted. Please try again."},
      {false, true, "One more wrong PIN locks the card."},
      {true, true, "The PIN was not accepted. Please try again. One more wrong PIN locks the card."},
  };
  for (const PinCase& c : cases) {
    PinPromptText text = pin_prompt_text(clinic, "Kestrin Card", c.again, c.last_try);
    EXPECT_EQ(text.warning, c.warning);
    EXPECT_EQ(text.field_label, "PIN");
    EXPECT_NE(text.message.find("\u201cKestrin Card\u201d"), std::string::npos);
  }
  EXPECT_EQ(pin_prompt_text(clinic, "", false, false).message.find("\u201c"), std::string::npos);
}

}  // namespace
}  // namespace kestrin::framework
