// The text of the shell's recovery page shown in place of a site page that could not be shown: why,
// in plain words, the address it was trying to show, the error as the platform gave it, and the
// one thing the page offers (try again, or reload after repeated crashes). Pure text; the
// platform side supplies the page template and maps its errors to a Problem.
//
// Threads: any.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrin::framework {

enum class Problem {
  connection_refused,  // the server is there but turned the connection away
  name_not_found,      // the site's name could not be looked up (no network yet, VPN down)
  timed_out,
  offline,             // no route to the site: the network is not connected
  connection_lost,     // reset or closed before the site answered
  not_private,         // the site's certificate could not be trusted; never bypassed
  proxy_sign_in,       // the network's proxy asked for a sign-in that was not given or not accepted
  certificate_required, // the site asked for the user's certificate and took none it was given
  crashed,             // the page's web process stopped, repeatedly
  out_of_memory,       // the page's web process used more memory than it may, repeatedly
  other,
};

// Certificate problems, in the bit values of GTlsCertificateFlags.
enum CertificateFlag : std::uint32_t {
  certificate_unknown_issuer = 1u << 0,
  certificate_wrong_host = 1u << 1,
  certificate_not_yet_valid = 1u << 2,
  certificate_expired = 1u << 3,
  certificate_revoked = 1u << 4,
  certificate_insecure = 1u << 5,
  certificate_other = 1u << 6,
};

struct RecoveryPage {
  Problem problem = Problem::other;
  std::string address;  // the page that could not be shown
  std::string detail;   // the platform's error text
  std::uint32_t certificate = 0;  // not_private: CertificateFlag bits
};

// Whether the page offers "Reload" (the shell stopped reloading by itself) rather than
// "Try again" (the shell keeps trying by itself as well).
bool offers_reload(Problem problem);

// The certificate's problems in plain words, one sentence.
std::string certificate_words(std::uint32_t flags);

// Text with &, <, >, " and ' replaced by character references, safe in element content and in
// quoted attribute values. Invalid UTF-8 passes through as it is (the page is parsed as UTF-8,
// which turns it into replacement characters).
std::string escape_html(std::string_view text);

// The template with each {{title}}, {{reason}}, {{hint}}, {{detail}}, {{address}} and
// {{button}} replaced by the page's escaped text, in one pass: text put in is never
// expanded again. Other {{...}} stay as they are.
std::string render_recovery_page(std::string_view page_template, const RecoveryPage& page);

}  // namespace kestrin::framework
