#include "shell/own_page.hpp"

#include <utility>

namespace kestrin {

bool own_page(const url::Url& address, const url::Url& site) {
  if (url::same_origin(url::origin(address), url::origin(site))) return true;
  // Empty and inline frames (about:blank, about:srcdoc) carry no content of another site, so a
  // site page may host them; only the judged address's scheme counts here, never the site's.
  return address.scheme == "about";
}

framework::NavigationHook navigation_guard(url::Url site) {
  return [site = std::move(site)](const framework::WebViewRef&, const url::Url& target) {
    return own_page(target, site);
  };
}

}  // namespace kestrin
