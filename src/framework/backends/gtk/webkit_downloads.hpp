// Downloads in the shell's web views: each one goes to its window's download hook, is written
// to a name reserved for it, and leaves no file of its own behind when it fails or the shell
// quits before it is done. Main thread only.
#pragma once

#include <glib.h>

#include "framework/api/app.hpp"

namespace kestrin::framework {

// Connects the downloads `announcer` starts ("download-started": the web context on WebKitGTK 4.1,
// the network session on 6.0) and the application's shutdown; once per application.
void watch_downloads(const AppHandle& app, gpointer announcer);

}  // namespace kestrin::framework
