// The private key's token address for a certificate's: the key is found by its token and id, not
// by the certificate's label, which a key need not share.
#include <gtest/gtest.h>

#include "framework/backends/linux/token_certificates.hpp"

namespace kestrin::framework::gtk {
namespace {

TEST(KeyAddress, TheSameTokenAndIdOfTypePrivate) {
  const struct {
    const char* certificate;
    const char* key;
  } cases[] = {
      {"pkcs11:model=SoftHSM%20v2;token=Kestrin%20Card;id=%01;object=alice;type=cert",
       "pkcs11:model=SoftHSM%20v2;token=Kestrin%20Card;id=%01;type=private"},
      // With no id the label is all that ties them.
      {"pkcs11:token=Card;object=alice;type=cert", "pkcs11:token=Card;object=alice;type=private"},
      // A query (a module's path, a PIN source) stays as it is.
      {"pkcs11:token=Card;id=%02;type=cert?module-name=opensc", "pkcs11:token=Card;id=%02;type=private?module-name=opensc"},
      {"pkcs11:id=%03", "pkcs11:id=%03;type=private"},
      {"pkcs11:", "pkcs11:type=private"},
      {"file:///etc/passwd", ""},  // not a token's address
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(key_uri_for(c.certificate), c.key) << c.certificate;
}

}  // namespace
}  // namespace kestrin::framework::gtk
