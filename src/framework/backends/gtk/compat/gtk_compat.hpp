// This backend's toolkit for the files it shares with the other GTK backend (../gtk_shared):
// GTK 3 and WebKitGTK 4.1.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
