// The web processes' confinement: the site's scripts run in a sandbox of their own (bubblewrap,
// with xdg-dbus-proxy between them and the session bus) that shows them none of the user's files.
// WebKit always confines them and decides so as each web context is made: the one way to leave
// them unconfined is its own environment switch, in the shell's environment before the context.
// Main thread only, before the run's web context is made.
#pragma once

#include <webkit/webkit.h>

namespace kestrin::framework {

// Starts checking, in a child process, whether this machine lets the sandbox be set up, so the
// check runs while the shell starts its windows. The check is held by the run's network session.
void start_sandbox_check(WebKitNetworkSession* session);

// Waits for the check and decides, before the web context is made: web content stays confined
// when the check passed and nothing on the machine keeps the sandbox from working (a session bus
// address whose folder does not exist, a stray /.flatpak-info). When something does (a container
// without user namespaces, say), says so in one line of standard error and turns the sandbox off
// through WebKit's switch: WebKit itself would end the shell on the first page, or leave the
// sandbox off without a word.
void confine_web_content(WebKitNetworkSession* session);

// The sandbox's switch when the shell set it in its own environment, for programs the shell
// starts to go without (their own web content keeps its sandbox); null when it did not.
const char* sandbox_switch_set_by_shell();

}  // namespace kestrin::framework
