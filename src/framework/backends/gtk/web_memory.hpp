// What the run's web processes keep in memory and how much work their upkeep costs at rest, for
// one site kept open all day. Main thread only, once, before the first web process starts.
#pragma once

#include "framework/backends/gtk/compat/gtk_compat.hpp"
#include "framework/backends/gtk/gobject.hpp"

namespace kestrin::framework {

// Sizes the web processes' collector for one site's heap, through the environment they inherit (a
// value the user's environment sets for it is kept). Call first, before GTK starts threads that
// read the environment.
void size_web_collectors();

// The variable size_web_collectors set, for programs the shell starts to go without (they are not
// the shell's web processes); null when the user's own value stands.
const char* collector_variable_set_by_shell();

#if KESTRIN_GTK4
// The run's web context, with its cache model and the web processes' memory-pressure settings.
// Its web data is the network session's, which each view is given beside it.
gtk::GObjectPtr<WebKitWebContext> new_site_web_context();
#else
// The run's web context on the given data manager, with its cache model and the web processes'
// memory-pressure settings.
gtk::GObjectPtr<WebKitWebContext> new_site_web_context(WebKitWebsiteDataManager* manager);
#endif

}  // namespace kestrin::framework
