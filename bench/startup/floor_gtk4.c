/* The start-up floor on GTK 4: one GtkWindow holding one WebKitWebView (WebKitGTK 6.0) with default
 * settings, loading the address given as its only argument, the GTK 3 floor's program on the other
 * toolkit. It prints nothing; the page itself reports its load. */
#include <gtk/gtk.h>
#include <webkit/webkit.h>

static void on_destroy(GtkWidget *window, gpointer loop) {
  (void)window;
  g_main_loop_quit(loop);
}

int main(int argc, char **argv) {
  if (argc != 2) {
    g_printerr("usage: %s <address>\n", argv[0]);
    return 2;
  }
  if (!gtk_init_check()) {
    g_printerr("cannot open the display\n");
    return 1;
  }
  GMainLoop *loop = g_main_loop_new(NULL, FALSE);
  GtkWidget *window = gtk_window_new();
  /* The shell's main window's inner size, so both render the same page area. */
  gtk_window_set_default_size(GTK_WINDOW(window), 1400, 950);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), loop);
  GtkWidget *view = webkit_web_view_new();
  gtk_window_set_child(GTK_WINDOW(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_window_present(GTK_WINDOW(window));
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  return 0;
}
