/* The floor for a page call's round trip on GTK 4 and WebKitGTK 6.0: the GTK 3 floor's program
 * (raw_round_trip.c) on the other toolkit, a bare WebKit view whose script-message handler answers
 * at once. It loads the page given as its first argument; the page measures and reports to its own
 * server.
 *
 * With "echo" as a second argument it is the floor for calls that carry big texts: the handler
 * takes the message's text and answers null, or, for a message that starts with
 * {"answer_bytes":n, a JSON text of n bytes, so the same bytes cross as with the bridge. */
#include <gtk/gtk.h>
#include <stdlib.h>
#include <string.h>
#include <webkit/webkit.h>

static JSCValue *echo_answer(JSCValue *value) {
  char *text = jsc_value_to_string(value);
  static const char prefix[] = "{\"answer_bytes\":";
  JSCValue *answer;
  if (strncmp(text, prefix, sizeof prefix - 1) == 0) {
    size_t n = strtoul(text + sizeof prefix - 1, NULL, 10);
    char *body = g_malloc(n + 3);
    body[0] = '"';
    memset(body + 1, 'x', n);
    body[n + 1] = '"';
    body[n + 2] = 0;
    answer = jsc_value_new_string(jsc_value_get_context(value), body);
    g_free(body);
  } else {
    answer = jsc_value_new_string(jsc_value_get_context(value), "null");
  }
  g_free(text);
  return answer;
}

static gboolean on_message(WebKitUserContentManager *manager, JSCValue *value,
                           WebKitScriptMessageReply *reply, gpointer echo) {
  (void)manager;
  JSCValue *answer = echo ? echo_answer(value) : jsc_value_new_string(jsc_value_get_context(value), "\"Kestrin\"");
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

static void on_destroy(GtkWidget *window, gpointer loop) {
  (void)window;
  g_main_loop_quit(loop);
}

int main(int argc, char **argv) {
  gboolean echo = argc == 3 && strcmp(argv[2], "echo") == 0;
  if (argc != 2 && !echo) {
    g_printerr("usage: %s <page address> [echo]\n", argv[0]);
    return 2;
  }
  gdk_set_allowed_backends("x11");
  gtk_init();

  WebKitUserContentManager *manager = webkit_user_content_manager_new();
  g_signal_connect(manager, "script-message-with-reply-received::bench", G_CALLBACK(on_message), echo ? GINT_TO_POINTER(1) : NULL);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "bench", NULL);

  /* The same settings as the shell's web views, so that only the bridge differs. */
  WebKitSettings *settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  GtkWidget *view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", manager,
                                            "settings", settings, NULL));
  g_object_unref(settings);
  g_object_unref(manager);

  GMainLoop *loop = g_main_loop_new(NULL, FALSE);
  GtkWidget *window = gtk_window_new();
  gtk_window_set_default_size(GTK_WINDOW(window), 1400, 950);
  gtk_window_set_child(GTK_WINDOW(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), loop);
  gtk_window_present(GTK_WINDOW(window));
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  return 0;
}
