// GDK's X11 calls, from the header each GTK version keeps them in.
#pragma once

#include "framework/backends/gtk/compat/gtk_compat.hpp"

#if KESTRIN_GTK4
#include <gdk/x11/gdkx.h>
#else
#include <gdk/gdkx.h>
#endif
