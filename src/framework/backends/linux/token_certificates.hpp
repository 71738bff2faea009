// The user's certificates on PKCS#11 tokens (smart cards), through the modules p11-kit is
// configured with: each certificate that is not an authority's, with the address of the private
// key beside it. Read without signing in to a token, so no PIN is asked here.
//
// Threads: any; a call may wait on a card reader.
#pragma once

#include <string>
#include <vector>

#include "framework/core/client_certificates/client_certificates.hpp"

namespace kestrin::framework::gtk {

struct TokenListing {
  std::vector<ClientCertificate> certificates;
  std::string error;  // why the tokens could not be read (none: empty); certificates then empty
};

TokenListing list_token_certificates();

// The private key's address for a certificate's: the same token and id, type private. An address
// with no id keeps the object's label to find the key by.
std::string key_uri_for(const std::string& certificate_uri);

}  // namespace kestrin::framework::gtk
