// plugin:webview|…: the web views (one per window, labelled like it). The optional arg `label`
// names the web view, else the caller's own.
//   get_all_webviews → [{label, windowLabel}]
//   webview_position → {x, y}, relative to its window; webview_size → {width, height}; physical
//   internal_toggle_devtools → null (shows or closes the inspector)
// The command table, argument checks and answers are here; a backend answers for one view
// through WebViewQueries. No platform type. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/api/app.hpp"
#include "framework/core/commands/geometry.hpp"

namespace kestrin::framework::commands {

class WebViewQueries {
 public:
  virtual ~WebViewQueries() = default;
  virtual Point position() = 0;  // in its window
  virtual Size size() = 0;
  virtual void toggle_devtools() = 0;
};

struct WebViewOperations {
  std::function<std::vector<std::string>(const AppHandle&)> labels;  // every view, in label order
  // The view with this label, or null.
  std::function<std::unique_ptr<WebViewQueries>(const AppHandle&, const std::string& label)> find;
};

Service webview_service(WebViewOperations operations);

}  // namespace kestrin::framework::commands
