// A site asks for the user's certificate (a smart card's, on a PKCS#11 token): what the prompts
// say, and the user's choice for each site, held for the run. The choice is never written
// anywhere; a token's PIN never passes through here at all. Pure logic; the backend lists the
// tokens' certificates, draws the prompts and answers the platform.
//
// Threads: one thread (the one that owns the windows).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrin::framework {

// A certificate on a token that has a private key beside it: what the user sees of it, and the
// token addresses the platform signs with.
struct ClientCertificate {
  std::string certificate_uri;  // pkcs11: address of the certificate
  std::string key_uri;          // pkcs11: address of its private key (the same id, type=private)
  std::string subject;          // the subject's distinguished name
  std::string issuer;           // the issuer's distinguished name
  std::string token;            // the token's label
  std::int64_t expires = 0;     // seconds since the epoch
};

// The site that asks: the host and port of the connection's other end.
struct CertificatePlace {
  std::string host;
  int port = 443;
  auto operator<=>(const CertificatePlace&) const = default;
};

// What the user chose for a site: a certificate (its pkcs11: address), or none ("no certificate":
// the handshake goes on without one, and the site decides).
struct CertificateChoice {
  std::optional<std::string> certificate_uri;
};

// Each site's choice for the rest of the run.
struct CertificateChoices {
  std::map<CertificatePlace, CertificateChoice> by_place;
};

// The choice held for place, if the user already made one in this run.
std::optional<CertificateChoice> held_choice(const CertificateChoices& choices, const CertificatePlace& place);

// Holds the user's choice for place for the rest of the run (a later one replaces it).
void hold_choice(CertificateChoices& choices, const CertificatePlace& place, CertificateChoice choice);

// The site refused the connection for want of a certificate it trusts: its choice is dropped, so
// that trying again asks the user again (the card may be in by then).
void forget_choice(CertificateChoices& choices, const CertificatePlace& place);

// The certificate of certificates whose address is uri, if it is (still) on a token.
const ClientCertificate* find_certificate(const std::vector<ClientCertificate>& certificates,
                                          const std::string& uri);

// The common name of a distinguished name ("CN=Dr A,O=Clinic" gives "Dr A"), or the whole name
// when it has none. Escaped commas (\,) stay inside a value.
std::string common_name(const std::string& distinguished_name);

// The certificate prompt's words.
struct CertificatePromptText {
  std::string title;
  std::string message;      // who asks
  std::string note;         // what the two answers do, or that no certificate is on a token
  std::string choose;       // the button that uses the selected certificate
  std::string none;         // the button that goes on without one
};
CertificatePromptText certificate_prompt_text(const CertificatePlace& place, std::size_t certificates);

// One certificate's line in the prompt: its subject's name, its issuer's, its expiry (a date,
// and "expired" once it has, given now in seconds since the epoch). The whole names go in
// the line's description.
struct CertificateLine {
  std::string label;        // "Dr A — issued by Clinic CA — expires 2027-01-25"
  std::string description;  // the subject and issuer in full, and the token
};
CertificateLine certificate_line(const ClientCertificate& certificate, std::int64_t now);

// The PIN prompt's words. token: the token's label as the platform names it ("" when it does
// not); again: the PIN given before was refused; last_try: the token says one more wrong PIN
// locks it.
struct PinPromptText {
  std::string title;
  std::string message;
  std::string warning;      // the refused PIN, the last try; empty when neither
  std::string field_label;  // the field's label, which a screen reader names it by
  std::string confirm;
  std::string cancel;
};
PinPromptText pin_prompt_text(const CertificatePlace& place, const std::string& token, bool again, bool last_try);

}  // namespace kestrin::framework
