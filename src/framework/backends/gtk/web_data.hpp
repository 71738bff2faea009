// Where the site's web data lives and how it is kept: the data and cache folders private to the
// user, and the site's lasting cookies kept in the data folder between runs. Main thread only,
// once, before WebKit's web data (its website data manager or network session) is made on these
// folders.
#pragma once

#include <string>

#include "framework/backends/gtk/compat/webkit_compat.hpp"
#include "framework/backends/gtk/gobject.hpp"

namespace kestrin::framework {

// Makes both folders private (created 0700, or group and other access taken away), before WebKit
// first writes in them. A folder that cannot be made so is said in one standard-error line and
// the shell goes on: the site still works, its data is what is at risk.
void make_web_data_private(const char* data_folder, const char* cache_folder);

// Keeps the site's cookies that outlive the run in the data folder, in WebKit's SQLite format;
// session cookies still end with the run. The accept policy stays WebKit's (no third party).
void keep_cookies(WebKitCookieManager* cookies, const char* data_folder);

// The run's web session on the per-user data and cache folders named by the application's
// identifier: both made private first, the lasting cookies kept, and the web processes' sandbox
// check started (web_sandbox.hpp), all before any web process. On WebKitGTK 4.1 it is the web
// context on its data manager (gtk3/gtk3_web_session.cpp); on 6.0 the network session every view
// uses, the web context coming with the first view (gtk4/gtk4_web_session.cpp).
gtk::GObjectPtr<gtk::WebSession> new_site_web_session(const std::string& identifier);

}  // namespace kestrin::framework
