// What the run's web processes keep in memory and how much work their upkeep costs at rest, for
// one site kept open all day. Main thread only, once, before the first web process starts.
#pragma once

#include <webkit2/webkit2.h>

#include "framework/gtk/gobject.hpp"

namespace kestrin::framework {

// The run's web context on the given data manager, with its cache model and the web processes'
// memory-pressure settings; the web processes' collector sized for one site's heap (a value the
// user's environment sets for it is kept).
gtk::GObjectPtr<WebKitWebContext> new_site_web_context(WebKitWebsiteDataManager* manager);

}  // namespace kestrin::framework
