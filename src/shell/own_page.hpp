// The own-site test and the navigation guard: which addresses belong to the site and may
// therefore be shown in the shell's windows.
//
// Threads: own_page may be called from any thread (its only shared state is the URL library's
// atomic opaque-origin counter). The guard is called by the framework on the main thread.
#pragma once

#include "framework/api/app.hpp"
#include "url/url.hpp"

namespace kestrin {

// True when `address` has the same tuple origin as `site`, or its scheme is "about"
// (about:blank, about:srcdoc). Opaque origins match nothing. Path, query, fragment and
// userinfo play no part.
bool own_page(const url::Url& address, const url::Url& site);

// The navigation hook of the "navigation" service: lets a navigation go ahead exactly when
// own_page(target, site). It looks at nothing else: not the web view, nor what started it.
framework::NavigationHook navigation_guard(url::Url site);

}  // namespace kestrin
