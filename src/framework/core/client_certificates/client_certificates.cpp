#include "framework/core/client_certificates/client_certificates.hpp"

#include <ctime>

namespace kestrin::framework {
namespace {

std::string site_name(const CertificatePlace& place) {
  return place.port == 443 ? place.host : place.host + ":" + std::to_string(place.port);
}

std::string date_of(std::int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm parts{};
  if (!gmtime_r(&t, &parts)) return "an unknown date";
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
  return text;
}

}  // namespace

std::optional<CertificateChoice> held_choice(const CertificateChoices& choices, const CertificatePlace& place) {
  auto found = choices.by_place.find(place);
  if (found == choices.by_place.end()) return std::nullopt;
  return found->second;
}

void hold_choice(CertificateChoices& choices, const CertificatePlace& place, CertificateChoice choice) {
  choices.by_place[place] = std::move(choice);
}

void forget_choice(CertificateChoices& choices, const CertificatePlace& place) { choices.by_place.erase(place); }

const ClientCertificate* find_certificate(const std::vector<ClientCertificate>& certificates,
                                          const std::string& uri) {
  for (const ClientCertificate& certificate : certificates) {
    if (certificate.certificate_uri == uri) return &certificate;
  }
  return nullptr;
}

std::string common_name(const std::string& distinguished_name) {
  // RFC 4514 form: attributes separated by unescaped commas (or plus signs inside one part).
  std::size_t at = 0;
  while (at < distinguished_name.size()) {
    std::size_t end = at;
    std::string value;
    bool escaped = false;
    for (; end < distinguished_name.size(); ++end) {
      char c = distinguished_name[end];
      if (escaped) {
        value += c;
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == ',' || c == '+') {
        break;
      } else {
        value += c;
      }
    }
    if (value.rfind("CN=", 0) == 0 && value.size() > 3) return value.substr(3);
    at = end + 1;
  }
  return distinguished_name;
}

CertificatePromptText certificate_prompt_text(const CertificatePlace& place, std::size_t certificates) {
  CertificatePromptText text;
  text.title = "Choose a certificate";
  text.message = "The site " + site_name(place) + " asks for your certificate (a smart card's) to sign you in.";
  text.note = certificates
                  ? "The certificate you choose is used for this site until Kestrin quits. Without one, the "
                    "site decides whether it lets you in."
                  : "No certificate was found on a smart card or token. Check that the card is inserted, or go "
                    "on without one: the site decides whether it lets you in.";
  text.choose = "Use certificate";
  text.none = "No certificate";
  return text;
}

CertificateLine certificate_line(const ClientCertificate& certificate, std::int64_t now) {
  CertificateLine line;
  const std::string expiry = certificate.expires && certificate.expires < now
                                 ? "expired " + date_of(certificate.expires)
                                 : "expires " + date_of(certificate.expires);
  line.label = common_name(certificate.subject) + " \u2014 issued by " + common_name(certificate.issuer) +
               " \u2014 " + expiry;
  line.description = "Subject: " + certificate.subject + ". Issuer: " + certificate.issuer + ".";
  if (!certificate.token.empty()) line.description += " On the token " + certificate.token + ".";
  return line;
}

PinPromptText pin_prompt_text(const CertificatePlace& place, const std::string& token, bool again, bool last_try) {
  PinPromptText text;
  text.title = "Smart card PIN";
  text.message = (token.empty() ? std::string("Enter the PIN of your smart card")
                                : "Enter the PIN of the smart card \u201c" + token + "\u201d") +
                 " to sign in to " + site_name(place) + ".";
  if (again) text.warning = "The PIN was not accepted. Please try again.";
  if (last_try) text.warning += std::string(text.warning.empty() ? "" : " ") +
                                "One more wrong PIN locks the card.";
  text.field_label = "PIN";
  text.confirm = "Sign in";
  text.cancel = "Cancel";
  return text;
}

}  // namespace kestrin::framework
