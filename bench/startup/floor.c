/* The start-up floor: one GtkWindow holding one WebKitWebView with default settings, loading the
 * address given as its last argument; with --sandbox first, its web process in WebKit's sandbox
 * (the confined floor). It prints nothing; the page itself reports its load. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

int main(int argc, char** argv) {
  gboolean sandbox = argc == 3 && g_strcmp0(argv[1], "--sandbox") == 0;
  if (argc != 2 && !sandbox) {
    g_printerr("usage: %s [--sandbox] <address>\n", argv[0]);
    return 2;
  }
  if (!gtk_init_check(&argc, &argv)) {
    g_printerr("cannot open the display\n");
    return 1;
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  /* The shell's main window's inner size, so both render the same page area. */
  gtk_window_set_default_size(GTK_WINDOW(window), 1400, 950);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  /* Before the view: WebKit starts its processes as the view is made. */
  if (sandbox) webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[argc - 1]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
