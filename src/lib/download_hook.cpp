#include "lib/download_hook.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "lib/own_page.hpp"
#include "lib/unused.hpp"

namespace kestrin {
namespace {

// A blob address was made by a page of the site when the address it wraps is the site's.
bool blob_of_site(const url::Url& address, const url::Url& site) {
  if (address.scheme != "blob") return false;
  // The wrapped address is the blob address's path: the text after "blob:" up to any query or
  // fragment. (Written with "/" after the colon, the path starts with "/" and never parses
  // as an absolute address.)
  const auto inner = url::parse(address.path);
  return inner.ok() && own_page(inner.value(), site);
}

// The final name component of a proposal, none when it has no usable one. The name is cut at a
// NUL byte because the file system would see only the part before it; "." and ".." name the
// folder itself or its parent, never a file in it.
std::string final_name(const std::filesystem::path& proposal) {
  std::string name = proposal.filename().native();
  name.resize(std::min(name.size(), name.find('\0')));
  if (name == "." || name == "..") return {};
  return name;
}

}  // namespace

framework::DownloadHook download_hook(url::Url site, std::filesystem::path downloads) {
  return [site = std::move(site), downloads = std::move(downloads)](
             const framework::WebViewRef&, framework::DownloadEvent& event) {
    if (event.kind == framework::DownloadEventKind::finished) return true;
    if (!blob_of_site(event.url, site)) return false;
    std::string name = final_name(event.destination);
    if (name.empty()) name = default_download_name;
    // The name has no "/" (it is a single path component), so the result is always a file
    // directly in the Downloads folder, whatever folder the proposal named.
    auto destination = unused(downloads / name);
    if (destination.empty()) return false;  // every numbered name is taken
    event.destination = std::move(destination);
    return true;
  };
}

}  // namespace kestrin
