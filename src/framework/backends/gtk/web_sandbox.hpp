// The web processes' confinement: the site's scripts run in a sandbox of their own (bubblewrap,
// with xdg-dbus-proxy between them and the session bus) that shows them none of the user's files.
// WebKitGTK 4.1 confines them when the web context is told to (gtk3/gtk3_web_sandbox.cpp); 6.0
// always confines them and decides so as each web context is made, the one way to leave them
// unconfined being its own environment switch, which the GTK 4 build decides before GTK starts
// (gtk4/gtk4_web_sandbox.cpp). Main thread only.
#pragma once

#include "framework/backends/gtk/compat/webkit_compat.hpp"

namespace kestrin::framework {

#if KESTRIN_GTK4
// GTK 4: the decision is written to the environment before GTK starts (WebKit's switch is an
// environment variable, and the environment is written only before GTK starts threads that read it).

// Starts the check (web_sandbox_check.hpp), so it runs while the shell chooses its renderer.
// Before gtk_init.
void start_sandbox_check();

// Waits for the check and decides, still before gtk_init: web content stays confined when the
// check passed and nothing on the machine keeps the sandbox from working (a session bus address
// whose folder does not exist). When something does (a container without user namespaces, say),
// says so in one line of standard error and turns the sandbox off through WebKit's switch: WebKit
// itself would end the shell on the first page, or leave the sandbox off without a word.
void decide_sandbox();

// As the run's web context is made: says in one line when a stray /.flatpak-info will keep web
// content from starting at all.
void confine_web_content();
#else
// Starts checking, in a child process, whether this machine lets the sandbox be set up, so the
// check runs while the shell starts its windows. The check is held by the run's web context.
void start_sandbox_check(gtk::WebSession* session);

// Confines the web processes when the check passed and nothing on the machine keeps the sandbox
// from working (a session bus address whose folder does not exist, a stray /.flatpak-info). When
// something does (a container without user namespaces, say), says so in one line of standard
// error and lets web content run unconfined: WebKit itself would end the shell on the first page,
// or leave the sandbox off without a word.
void confine_web_content(gtk::WebSession* session);
#endif

// The sandbox's switch when the shell set it in its own environment, for programs the shell
// starts to go without (their own web content keeps its sandbox); null when it did not (always
// on GTK 3, where the shell never sets it).
const char* sandbox_switch_set_by_shell();

}  // namespace kestrin::framework
