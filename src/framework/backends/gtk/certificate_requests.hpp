// A site's request for the user's certificate (WebKit's `authenticate` signal, client
// certificate schemes only): the certificates on the tokens p11-kit knows are offered in a prompt
// of the window that takes focus, the token's PIN is asked in another, and the choice holds for
// the run. Other schemes (HTTP sign-in) are left to their own handler.
//
// Threads: main thread only.
#pragma once

#include "framework/backends/gtk/compat/gtk_compat.hpp"

#include "framework/backends/gtk/gtk_backend.hpp"

namespace kestrin::framework {

// Starts answering the view's requests for a client certificate; called once, when the view is
// made.
void answer_certificate_requests(const AppHandle& app, WindowRecord& record);

// Whether the view's failed load is the site's refusal for want of the user's certificate: a TLS
// failure at a site that asked for one in this run (or GIO's own "certificate required"), or the
// load that ended when the user cancelled the token's PIN.
bool refused_for_certificate(WebKitWebView* view, const char* failing_uri, const GError* error);

}  // namespace kestrin::framework
