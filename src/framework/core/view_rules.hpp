// What a web view may do, as the core decides it for every backend: which navigation loads,
// whether a new-window request opens anything, which response becomes a download and which
// permission request is granted. The backend reads its platform's decision objects into the
// records here and applies the answer.
//
// Threads: main thread only (the services' navigation guards run on it).
#pragma once

#include <string>
#include <string_view>

#include "framework/api/app.hpp"

namespace kestrin::framework::core {

struct AppCore;

// A navigation of the view `label` to `uri`: allowed when the address parses and every
// service's navigation guard allows it.
bool navigation_allowed(const AppHandle& app, std::string_view label, std::string_view uri);

// A page's request for a window of its own (window.open, a link with a target): nothing opens.
// Links meant for a new window go to the opener through the pages' link script, never here.
bool new_window_allowed(std::string_view uri);

// A response the view is about to show, as the backend sees it.
struct ResponseFacts {
  bool main_document = false;       // the main frame's own document, not one of its resources
  bool view_can_show = true;        // the view displays its type
  std::string content_disposition;  // the header's value; empty when there is none
};
enum class ResponseAnswer {
  as_the_view_decides,  // the platform's own rule applies
  download,             // handed to the downloads (core/downloads/downloads.hpp), which the hook decides
};
// A main document the view cannot show, or one sent as an attachment, becomes a download.
ResponseAnswer response_answer(const ResponseFacts& response);

// A page's request for a device or a right.
struct PermissionRequest {
  enum class Kind { capture, other } kind = Kind::other;  // capture: camera, microphone, screen
  bool audio = false, video = false, display = false;     // what a capture asks for
  std::string page_uri;                                   // the view's address; empty when none
};
// Dictation needs the microphone, so audio capture alone is granted to the site's own pages;
// everything else, and anything for other sites, is denied.
bool permission_granted(const AppCore& core, const PermissionRequest& request);

}  // namespace kestrin::framework::core
