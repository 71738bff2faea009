// How the GTK 4 shell draws its windows: with GTK's GL renderer where GL runs on a GPU, with its
// cairo renderer where GL would be Mesa's software rasteriser (renderer_choice.hpp says how it
// tells). GTK reads its renderer from the environment only, so the choice is written there, before
// GTK starts; KESTRIN_RENDERER=gl|cairo overrides it. Main thread only, before gtk_init and
// before any thread is started.
#pragma once

#include <gio/gio.h>

namespace kestrin::framework {

// Chooses, and where the choice is cairo sets GSK_RENDERER=cairo and GDK's gl-disable flag (GDK
// then skips its GL probe, and Mesa is not loaded for it), and WebKit's switch for no compositing
// (the web views' settings say so already; WebKit then does not ask GDK for GL). An unknown
// KESTRIN_RENDERER value is said in one line of standard error and left to the machine's own state.
void choose_renderer_before_gtk();

// Gives a program the shell starts the renderer variables the user's environment had.
void restore_renderer_variables(GAppLaunchContext* launch);

}  // namespace kestrin::framework
