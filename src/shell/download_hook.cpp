#include "shell/download_hook.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "shell/own_page.hpp"
#include "shell/free_name.hpp"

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
  if (const std::size_t nul = name.find('\0'); nul != std::string::npos) name.erase(nul);
  if (name == "." || name == "..") return {};
  return name;
}

// The file system's longest name: a longer report name is shortened and saved rather than
// refused by the file system, which would lose the report.
constexpr std::size_t longest_name = 255;
constexpr std::size_t longest_extension = 32;

// Cuts `text` to at most `size` bytes without splitting a UTF-8 sequence.
std::string cut_at(const std::string& text, std::size_t size) {
  if (text.size() <= size) return text;
  while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
  return text.substr(0, size);
}

// Shortens a name to at most `limit` bytes, keeping its extension.
std::string fitting_name(const std::string& name, std::size_t limit) {
  if (name.size() <= limit) return name;
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0 && name.size() - dot <= longest_extension) {
    const std::string extension = name.substr(dot);
    return cut_at(name.substr(0, dot), limit - extension.size()) + extension;
  }
  return cut_at(name, limit);
}

}  // namespace

framework::DownloadHook download_hook(url::Url site, std::filesystem::path downloads) {
  return [site = std::move(site), downloads = std::move(downloads)](
             const framework::WebViewRef&, framework::DownloadEvent& event) {
    if (event.kind == framework::DownloadEventKind::finished) return true;
    if (!blob_of_site(event.url, site)) return false;
    std::string name = final_name(event.destination);
    if (name.empty()) name = default_download_name;
    name = fitting_name(name, longest_name);
    // The name has no "/" (it is a single path component), so the result is always a file
    // directly in the Downloads folder, whatever folder the proposal named.
    auto destination = unused(downloads / name);
    const std::size_t numbered = destination.filename().native().size();
    if (numbered > longest_name) {
      // A taken name's number made it too long: shorten the name by as much and look again.
      name = fitting_name(name, name.size() - (numbered - longest_name));
      destination = unused(downloads / name);
    }
    if (destination.empty()) return false;  // every numbered name is taken
    event.destination = std::move(destination);
    return true;
  };
}

}  // namespace kestrin
