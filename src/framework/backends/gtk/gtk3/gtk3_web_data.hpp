// Where the site's web data lives and how it is kept: the data and cache folders private to the
// user, and the site's lasting cookies kept in the data folder between runs. Main thread only,
// once, before the website data manager is made on these folders.
#pragma once

#include <webkit2/webkit2.h>

namespace kestrin::framework {

// Makes both folders private (created 0700, or group and other access taken away), before WebKit
// first writes in them. A folder that cannot be made so is said in one standard-error line and
// the shell goes on: the site still works, its data is what is at risk.
void make_web_data_private(const char* data_folder, const char* cache_folder);

// Keeps the site's cookies that outlive the run in the data folder, in WebKit's SQLite format;
// session cookies still end with the run. The accept policy stays WebKit's (no third party).
void keep_cookies(WebKitWebsiteDataManager* manager, const char* data_folder);

}  // namespace kestrin::framework
