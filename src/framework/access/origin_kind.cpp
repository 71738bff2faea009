// Whether a calling page is local (the site, or the shell's own page scheme) or remote.
#include "framework/access/access.hpp"

namespace kestrin::framework::access {

OriginKind origin_kind(const url::Url& page, const url::Url& site, std::string_view own_scheme) {
  if (page.scheme == own_scheme) return OriginKind::local;
  // Origins, not raw components: "https://h:443/" and "https://h/" are one site, and a site
  // whose origin is opaque (file:, data:) shares it with no page.
  return url::same_origin(url::origin(page), url::origin(site)) ? OriginKind::local
                                                                : OriginKind::remote;
}

}  // namespace kestrin::framework::access
