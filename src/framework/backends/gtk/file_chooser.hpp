// A page's file chooser requests: the system chooser, and answering a request. Main thread only.
#pragma once

#include "framework/backends/gtk/compat/gtk_compat.hpp"

#include <string>
#include <vector>

#include "framework/backends/gtk/gobject.hpp"

namespace kestrin::framework {

// The patterns and MIME types of the filter made from the input's accept attribute; empty when
// it accepts any file.
std::vector<std::string> accepted_filter_entries(WebKitFileChooserRequest* request);

// Gives the page the files (only the first when it asked for one); no files cancels.
void answer_file_chooser_request(WebKitFileChooserRequest* request, std::vector<std::string> files, bool multiple);

// Shows the system's file chooser for the request, modal to the view's window; the page gets
// the files chosen, or a cancel.
void run_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request);

}  // namespace kestrin::framework
