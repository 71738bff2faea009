// This backend's GDK X11 calls for the files it shares with the other GTK backend (../gtk_shared).
#pragma once

#include <gdk/gdkx.h>
