// What the shell's sign-in prompt says: who asks (the network's proxy or the site, with its host
// and realm), whether the password would travel unencrypted, and that a password was not
// accepted when the same place asks again. Pure text; the backend draws it.
//
// Threads: any.
#pragma once

#include <cstdint>
#include <string>

namespace kestrin::framework {

enum class AskedBy { proxy, site };

// How the credentials would be sent, as the platform names its schemes.
enum class SignInScheme { basic, digest, ntlm, negotiate, other };

// One request for a user name and password, as the platform reports it.
struct SignInRequest {
  AskedBy by = AskedBy::site;
  std::string host;
  std::uint16_t port = 0;
  std::string realm;      // the server's own words, shown as they are (escaped by the toolkit)
  SignInScheme scheme = SignInScheme::basic;
  bool encrypted = false;  // the connection that carries the credentials is TLS
  bool retry = false;      // the last answer to this place was not accepted
  bool can_remember = false;  // a Secret Service can keep the password (never the shell itself)
  // A sign-in the platform remembered for the place (the desktop's keyring), offered filled in.
  std::string proposed_user;
  std::string proposed_password;
};

struct SignInText {
  std::string title;     // the window's title
  std::string heading;   // who asks
  std::string realm;     // "The site says: ..." or empty
  std::string warning;   // empty unless the password would travel unencrypted
  std::string retry;     // empty unless the last answer was not accepted
  std::string user_label = "_User name";
  std::string password_label = "_Password";
  std::string remember_label = "_Remember this password in the desktop's keyring";
  std::string sign_in_label = "_Sign In";
  std::string cancel_label = "_Cancel";
};

// Whether the password itself would cross the network unencrypted: Basic (and whatever the
// platform cannot name) over a connection without TLS. Digest, NTLM and Negotiate never send it.
bool password_travels_in_clear(const SignInRequest& request);

SignInText sign_in_text(const SignInRequest& request, const std::string& product_name);

}  // namespace kestrin::framework
