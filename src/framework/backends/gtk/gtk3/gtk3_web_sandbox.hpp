// The web processes' confinement: the site's scripts run in a sandbox of their own (bubblewrap,
// with xdg-dbus-proxy between them and the session bus) that shows them none of the user's files.
// Main thread only, before the first web process starts.
#pragma once

#include <webkit2/webkit2.h>

namespace kestrin::framework {

// Starts checking, in a child process, whether this machine lets the sandbox be set up, so the
// check runs while the shell starts its windows.
void start_sandbox_check(WebKitWebContext* context);

// Confines the context's web processes when the check passed and nothing on the machine keeps the
// sandbox from working (a session bus address whose folder does not exist, a stray
// /.flatpak-info). When something does (a container without user namespaces, say), says so in
// one line of standard error and lets web content run unconfined: WebKit itself would end the
// shell on the first page, or leave the sandbox off without a word.
void confine_web_content(WebKitWebContext* context);

}  // namespace kestrin::framework
