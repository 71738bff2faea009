// The main window's download hook: accepts only blob downloads made by a page of the site and
// writes each directly into the Downloads folder under a name no existing file has.
//
// Threads: the framework calls the hook on the main thread, one event at a time; its
// file-system checks run there synchronously.
#pragma once

#include <filesystem>

#include "framework/api/app.hpp"
#include "url/url.hpp"

namespace kestrin {

// The default name when the proposed destination has no usable final name component.
inline constexpr const char* default_download_name = "Kestrin report.pdf";

// requested: true, with `destination` replaced by downloads/unused(name), when the address is
// exactly a "blob" address whose inner address is own_page of `site`; the name is the
// proposal's final component ("Kestrin report.pdf" when there is none). Otherwise false.
// finished: true, nothing else.
framework::DownloadHook download_hook(url::Url site, std::filesystem::path downloads);

}  // namespace kestrin
