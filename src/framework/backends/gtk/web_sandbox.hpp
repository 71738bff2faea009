// The web processes' confinement: the site's scripts run in a sandbox of their own (bubblewrap,
// with xdg-dbus-proxy between them and the session bus) that shows them none of the user's files.
// WebKitGTK 4.1 confines them when the web context is told to (gtk3/gtk3_web_sandbox.cpp); 6.0
// always confines them and decides so as each web context is made, the one way to leave them
// unconfined being its own environment switch, set before the context (gtk4/gtk4_web_sandbox.cpp).
// Main thread only, before the run's first web process (on GTK 4, before its web context).
#pragma once

#include "framework/backends/gtk/compat/webkit_compat.hpp"

namespace kestrin::framework {

// Starts checking, in a child process, whether this machine lets the sandbox be set up, so the
// check runs while the shell starts its windows. The check is held by the run's web session.
void start_sandbox_check(gtk::WebSession* session);

// Confines the web processes when the check passed and nothing on the machine keeps the sandbox
// from working (a session bus address whose folder does not exist, a stray /.flatpak-info). When
// something does (a container without user namespaces, say), says so in one line of standard
// error and lets web content run unconfined: WebKit itself would end the shell on the first page,
// or leave the sandbox off without a word.
void confine_web_content(gtk::WebSession* session);

// The sandbox's switch when the shell set it in its own environment, for programs the shell
// starts to go without (their own web content keeps its sandbox); null when it did not (always
// on GTK 3, where the shell never sets it).
const char* sandbox_switch_set_by_shell();

}  // namespace kestrin::framework
