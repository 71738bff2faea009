// This backend's toolkit for the files it shares with the other GTK backend (../gtk_shared):
// GTK 4 and WebKitGTK 6.0.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>
