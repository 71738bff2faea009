#include "framework/core/recovery/recovery_page.hpp"

#include <array>
#include <utility>

namespace kestrin::framework {
namespace {

struct Words {
  const char* title;
  const char* reason;
  const char* hint;
};

Words words_for(Problem problem) {
  switch (problem) {
    case Problem::connection_refused:
      return {"Kestrin cannot reach its site right now",
              "The site's server did not accept the connection. It may be restarting.",
              "Kestrin will try again by itself in a moment."};
    case Problem::name_not_found:
      return {"Kestrin cannot reach its site right now",
              "The site's name could not be looked up. The network or the VPN may not be connected "
              "yet.",
              "Kestrin will try again by itself, and as soon as the network comes back."};
    case Problem::timed_out:
      return {"Kestrin cannot reach its site right now", "The site took too long to answer.",
              "Kestrin will try again by itself in a moment."};
    case Problem::offline:
      return {"Kestrin cannot reach its site right now",
              "This computer does not seem to be connected to the network.",
              "Kestrin will try again as soon as the network comes back."};
    case Problem::connection_lost:
      return {"Kestrin cannot reach its site right now",
              "The connection to the site was cut off before it answered.",
              "Kestrin will try again by itself in a moment."};
    case Problem::not_private:
      return {"This connection is not private",
              "Kestrin could not confirm that it is talking to its real site, so it did not open "
              "the page and sent nothing to it.",
              "This cannot be bypassed. If it persists, please tell your IT department."};
    case Problem::proxy_sign_in:
      return {"Kestrin cannot reach its site right now",
              "The network's proxy asked for a sign-in, and none was given.",
              "Kestrin will try again by itself. To sign in to the proxy, quit Kestrin and open it "
              "again; if you do not know its user name and password, please tell your IT "
              "department."};
    case Problem::certificate_required:
      return {"The site asked for your certificate",
              "The site signs you in with your certificate (a smart card's), and it did not accept the "
              "connection without one it trusts.",
              "Insert your smart card and press Try again to choose a certificate. If it persists, please "
              "tell your IT department."};
    case Problem::crashed:
      return {"The page stopped working",
              "The page stopped unexpectedly several times in a row, so Kestrin stopped reloading "
              "it.",
              "Reload to continue. If it keeps happening, please tell your IT department."};
    case Problem::out_of_memory:
      return {"The page stopped working",
              "The page used more memory than it is allowed several times in a row, so Kestrin "
              "stopped reloading it.",
              "Reload to continue. If it keeps happening, please tell your IT department."};
    case Problem::other:
      break;
  }
  return {"Kestrin cannot show its site right now", "The page could not be loaded.",
          "Kestrin will try again by itself in a moment."};
}

}  // namespace

bool offers_reload(Problem problem) {
  return problem == Problem::crashed || problem == Problem::out_of_memory;
}

std::string certificate_words(std::uint32_t flags) {
  static constexpr std::array<std::pair<std::uint32_t, const char*>, 7> table{{
      {certificate_unknown_issuer, "it was not issued by an authority this computer trusts"},
      {certificate_wrong_host, "it belongs to another site"},
      {certificate_not_yet_valid, "it is not valid yet"},
      {certificate_expired, "it has expired"},
      {certificate_revoked, "it has been revoked"},
      {certificate_insecure, "it uses insecure cryptography"},
      {certificate_other, "it could not be checked"},
  }};
  std::string out;
  std::size_t count = 0;
  for (auto [flag, text] : table) {
    if (!(flags & flag)) continue;
    if (count) out += "; ";
    out += text;
    ++count;
  }
  if (!count) return "The site's certificate could not be verified.";
  return "The site's certificate could not be trusted: " + out + ".";
}

std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      case '\0': out += "\xEF\xBF\xBD"; break;  // a NUL would end the text the engine is handed
      default: out += c;
    }
  }
  return out;
}

std::string render_recovery_page(std::string_view page_template, const RecoveryPage& page) {
  Words words = words_for(page.problem);
  std::string detail = page.detail;
  if (page.problem == Problem::not_private) {
    detail = certificate_words(page.certificate) + (detail.empty() ? "" : " (" + detail + ")");
  }
  // The platform's words for it blame the site's side ("Server required TLS certificate").
  if (page.problem == Problem::certificate_required) detail.clear();
  const std::pair<std::string_view, std::string> fields[] = {
      {"{{title}}", escape_html(words.title)},
      {"{{reason}}", escape_html(words.reason)},
      {"{{hint}}", escape_html(words.hint)},
      {"{{detail}}", escape_html(detail)},
      {"{{address}}", escape_html(page.address)},
      {"{{button}}", offers_reload(page.problem) ? "Reload" : "Try again"},
  };
  std::string out;
  out.reserve(page_template.size() + 512);
  std::size_t at = 0;
  while (at < page_template.size()) {
    std::size_t open = page_template.find("{{", at);
    if (open == std::string_view::npos) break;
    out.append(page_template.substr(at, open - at));
    bool replaced = false;
    for (const auto& [name, value] : fields) {
      if (page_template.substr(open, name.size()) == name) {
        out += value;
        at = open + name.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) {
      out += "{{";
      at = open + 2;
    }
  }
  if (at < page_template.size()) out.append(page_template.substr(at));
  return out;
}

}  // namespace kestrin::framework
