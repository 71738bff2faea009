// Quitting the application so that no launch is handed to a shell on its way out. Main thread.
#pragma once

#include <gio/gio.h>

namespace kestrin::framework {

// Gives up the application's name on the session bus, then ends its loop. A launch from then on
// finds no shell and starts one; a launch that reached this one before is never answered (the
// loop does not run again) and, when this process ends, starts one too.
void quit_application(GApplication* application);

}  // namespace kestrin::framework
