#include "framework/core/sign_in_prompts/sign_in_text.hpp"

namespace kestrin::framework {
namespace {

// host, or host:port when the port is not the one the scheme implies.
std::string place(const SignInRequest& request) {
  const bool usual = request.port == 0 || (request.encrypted && request.port == 443) ||
                     (!request.encrypted && request.port == 80 && request.by == AskedBy::site);
  if (usual) return request.host;
  return request.host + ":" + std::to_string(request.port);
}

}  // namespace

bool password_travels_in_clear(const SignInRequest& request) {
  if (request.encrypted) return false;
  return request.scheme == SignInScheme::basic || request.scheme == SignInScheme::other;
}

SignInText sign_in_text(const SignInRequest& request, const std::string& product_name) {
  SignInText text;
  text.title = product_name + ": sign in";
  if (request.by == AskedBy::proxy) {
    text.heading = "The network's proxy " + place(request) + " asks you to sign in before " + product_name +
                   " can reach its site.";
  } else {
    text.heading = "The site " + place(request) + " asks you to sign in.";
  }
  if (!request.realm.empty()) {
    text.realm = (request.by == AskedBy::proxy ? "The proxy says: " : "The site says: ") + request.realm;
  }
  if (password_travels_in_clear(request)) {
    text.warning = "Your password will be sent unencrypted: others on the network could read it.";
  }
  if (request.retry) text.retry = "The user name or password was not accepted. Please try again.";
  return text;
}

}  // namespace kestrin::framework
