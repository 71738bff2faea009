// Whether a calling page is local (the site, or the shell's page scheme) or remote.
#include "framework/access/access.hpp"

namespace kestrin::framework::access {

OriginKind origin_kind(const url::Url& page, const url::Url& site, std::string_view shell_scheme) {
  if (page.scheme == shell_scheme) return OriginKind::local;
  // Origins, not raw components: "https://h:443/" and "https://h/" are one site, and a site
  // whose origin is opaque (file:, data:) shares it with no page.
  return url::same_origin(url::origin(page), url::origin(site)) ? OriginKind::local
                                                                : OriginKind::remote;
}

}  // namespace kestrin::framework::access
