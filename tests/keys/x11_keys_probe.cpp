// Observes key events and global shortcuts under a real X server and prints what it sees, one
// line each, for run_x11_keys_test.py to compare:
//   register <text> ok | register <text> error <message>     (the fixed registrations below)
//   other <text> ok | other <text> error <code>                (grabs by a second X client)
//   ready window=<xid> guarded=<xid>
//   key <global|local> <type> 0x<flags>                        (the key-event monitors)
//   shortcut <pressed|released> <modifiers> <code>             (the shortcut handler)
//   window-key <keyval name>                                   (the probe's own window)
//   active <0|1>                                               (its focus)
//   page-key <pressed|released> <keyval name>  (a second window, whose gesture keys are kept
//                                               from its pages as the shell's windows' are: what
//                                               a page in it would get)
//   guarded-active <0|1>                                       (its focus)
//   mark <n>                                                   (after "mark <n>" on stdin)
//   cut <count>                     (after "cut" on stdin: the key watch's X connection, found as
//                                    the one X socket that is neither GDK's nor the other client's,
//                                    is shut down under it, as a server that drops it would)
// The probe runs the backend's X11 key source and shortcut grabs under the core's key dispatch
// and the service's command table, as the shell does, without an application: the service only
// carries the handle through, so an empty one serves. It builds on either GTK backend's key
// sources (KESTRIN_PROBE_GTK4: the GTK 4 one's), with the same lines for the same keys.
#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/api/global_shortcut.hpp"
#include "framework/backends/gtk/gtk_backend.hpp"
#include "framework/backends/gtk/x11/x11_keys.hpp"
#include "framework/backends/linux/key_conventions.hpp"
#include "framework/core/commands/shortcut_commands.hpp"
#include "framework/core/keys/key_dispatch.hpp"

// Platform headers last: the X macros (None, Bool, Status) clash with names in the ones above.
#include <X11/Xlib.h>
#include <gtk/gtk.h>
#ifdef KESTRIN_PROBE_GTK4
#include <gdk/x11/gdkx.h>
#else
#include <gdk/gdkx.h>
#endif

namespace fw = kestrin::framework;

namespace {

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::string hex(std::uint64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

fw::Service* g_service = nullptr;
Display* g_other = nullptr;
GMainLoop* g_loop = nullptr;

// GDK's own Xlib connection.
Display* gdk_xdisplay() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

void say_window_key(guint keyval) { say(std::string("window-key ") + gdk_keyval_name(keyval)); }
void say_page_key(const char* what, guint keyval) {
  say(std::string("page-key ") + what + " " + gdk_keyval_name(keyval));
}

#ifdef KESTRIN_PROBE_GTK4
gboolean on_window_key(GtkEventControllerKey*, guint keyval, guint, GdkModifierType, gpointer) {
  say_window_key(keyval);
  return FALSE;
}
gboolean on_page_press(GtkEventControllerKey*, guint keyval, guint, GdkModifierType, gpointer) {
  say_page_key("pressed", keyval);
  return FALSE;
}
void on_page_release(GtkEventControllerKey*, guint keyval, guint, GdkModifierType, gpointer) {
  say_page_key("released", keyval);
}

GtkWidget* new_window(int) { return gtk_window_new(); }  // no window manager: at the origin
::Window xid_of(GtkWidget* window) { return gdk_x11_surface_get_xid(gtk_native_get_surface(GTK_NATIVE(window))); }
// A key controller in the bubble phase, as a focused child's would see the keys.
void on_keys(GtkWidget* window, GCallback pressed, GCallback released) {
  GtkEventController* keys = gtk_event_controller_key_new();
  g_signal_connect(keys, "key-pressed", pressed, nullptr);
  if (released) g_signal_connect(keys, "key-released", released, nullptr);
  gtk_widget_add_controller(window, keys);
}
#else
gboolean on_window_key(GtkWidget*, GdkEventKey* event, gpointer) {
  say_window_key(event->keyval);
  return FALSE;
}
gboolean on_page_press(GtkWidget*, GdkEventKey* event, gpointer) {
  say_page_key("pressed", event->keyval);
  return FALSE;
}
gboolean on_page_release(GtkWidget*, GdkEventKey* event, gpointer) {
  say_page_key("released", event->keyval);
  return FALSE;
}

GtkWidget* new_window(int x) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_move(GTK_WINDOW(window), x, 0);
  return window;
}
::Window xid_of(GtkWidget* window) { return gdk_x11_window_get_xid(gtk_widget_get_window(window)); }
void on_keys(GtkWidget* window, GCallback pressed, GCallback released) {
  g_signal_connect(window, "key-press-event", pressed, nullptr);
  if (released) g_signal_connect(window, "key-release-event", released, nullptr);
}
#endif

// A toplevel that says "<name> <0|1>" as its focus changes.
GtkWidget* open_window(int x, const char* active_name) {
  GtkWidget* window = new_window(x);
  gtk_window_set_default_size(GTK_WINDOW(window), 120, 80);
  g_signal_connect(window, "notify::is-active", G_CALLBACK(+[](GObject* object, GParamSpec*, gpointer name) {
                     say(std::string(static_cast<const char*>(name)) + " " +
                         (gtk_window_is_active(GTK_WINDOW(object)) ? "1" : "0"));
                   }),
                   const_cast<char*>(active_name));
  return window;
}

bool is_x_socket(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) return false;
  sockaddr_un peer{};
  socklen_t length = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sun_family != AF_UNIX) return false;
  // Abstract names start with a NUL byte; both kinds name the server's socket folder.
  std::string name(peer.sun_path + 1, length > sizeof(sa_family_t) + 1 ? length - sizeof(sa_family_t) - 1 : 0);
  return name.find(".X11-unix/X") != std::string::npos;
}

int cut_key_watch_connection() {
  const int gdk_fd = ConnectionNumber(gdk_xdisplay());
  const int other_fd = ConnectionNumber(g_other);
  int cut = 0;
  std::unique_ptr<DIR, int (*)(DIR*)> fds(opendir("/proc/self/fd"), closedir);
  if (!fds) return 0;
  while (dirent* entry = readdir(fds.get())) {
    const int fd = std::atoi(entry->d_name);
    if (entry->d_name[0] == '.' || fd == gdk_fd || fd == other_fd || fd == dirfd(fds.get())) continue;
    if (is_x_socket(fd) && shutdown(fd, SHUT_RDWR) == 0) ++cut;
  }
  return cut;
}

fw::CommandResult call(const std::string& command, nlohmann::json args) {
  fw::CommandCall call;
  call.name = "plugin:global-shortcut|" + command;
  call.command = command;
  call.args = std::move(args);
  return g_service->commands.at(command)(call);
}

void report(const std::string& what, const fw::CommandResult& result) {
  say(what + (result ? " ok " + result.value().dump() : " error " + result.error()));
}

// Another X client's grab, on a connection of its own, with all four lock variants.
int g_other_error = 0;
int other_client_grab(Display* other, unsigned keysym, unsigned mask) {
  g_other_error = 0;
  auto* previous = XSetErrorHandler(+[](Display*, XErrorEvent* error) {
    g_other_error = error->error_code;
    return 0;
  });
  KeyCode keycode = XKeysymToKeycode(other, keysym);
  for (unsigned locks :
       {0u, unsigned(LockMask), unsigned(Mod2Mask), unsigned(LockMask | Mod2Mask)}) {
    XGrabKey(other, keycode, mask | locks, DefaultRootWindow(other), False, GrabModeAsync,
             GrabModeAsync);
  }
  XSync(other, False);
  XSetErrorHandler(previous);
  return g_other_error;
}

void report_other(const std::string& text, int error) {
  say("other " + text + (error == 0 ? " ok" : " error " + std::to_string(error)));
}

gboolean on_stdin(GIOChannel* channel, GIOCondition, gpointer) {
  gchar* line = nullptr;
  gsize length = 0;
  GIOStatus status = g_io_channel_read_line(channel, &line, &length, nullptr, nullptr);
  if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
    g_main_loop_quit(g_loop);
    return G_SOURCE_REMOVE;
  }
  std::string text = line ? std::string(line, length) : std::string();
  g_free(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text == "cut") say("cut " + std::to_string(cut_key_watch_connection()));
  if (text.rfind("mark ", 0) == 0) {
    // The driver ran xdotool to its end (its exit syncs), so everything it caused is on its
    // way: one round trip brings it in, and a low-priority idle runs after it is handled.
    XSync(gdk_xdisplay(), False);
    auto* mark = new std::string(text);
    g_idle_add_full(
        G_PRIORITY_LOW,
        +[](gpointer data) -> gboolean {
          say(*static_cast<std::string*>(data));
          return G_SOURCE_REMOVE;
        },
        mark, +[](gpointer data) { delete static_cast<std::string*>(data); });
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  gdk_set_allowed_backends("x11");
#ifdef KESTRIN_PROBE_GTK4
  (void)argc;
  (void)argv;
  const bool opened = gtk_init_check();
#else
  const bool opened = gtk_init_check(&argc, &argv);
#endif
  if (!opened) {
    std::fprintf(stderr, "x11_keys_probe: cannot open the display\n");
    return 2;
  }
  static fw::core::KeyMonitors monitors;
  monitors.global.push_back({fw::mask_key_down_and_flags, [](const fw::KeyEvent& e) {
    say("key global " + std::to_string(e.type) + " " + hex(e.modifier_flags));
  }});
  monitors.local.push_back({fw::mask_key_down_and_flags, [](const fw::KeyEvent& e) {
    say("key local " + std::to_string(e.type) + " " + hex(e.modifier_flags));
    return e;
  }});
  static std::unique_ptr<fw::KeySource> keys = fw::x11::make_key_source();
  if (auto started = keys->start([](const fw::ObservedKey& key) { fw::core::dispatch_key(monitors, key); });
      !started) {
    std::fprintf(stderr, "x11_keys_probe: %s\n", started.error().c_str());
    return 3;
  }

  static std::unique_ptr<fw::ShortcutGrabs> grabs = fw::x11::make_shortcut_grabs();
  static fw::Service service = fw::commands::shortcut_service(
      [](const fw::AppHandle&) -> fw::ShortcutGrabs& { return *grabs; },
      [](const fw::AppHandle&) -> const fw::KeyConventions& {
        static const fw::gtk::LinuxKeyConventions conventions;
        return conventions;
      },
      [](const fw::AppHandle&, const fw::Hotkey& hotkey, const fw::ShortcutEvent& event) {
        bool id_ok = event.id == hotkey.id();
        say(std::string("shortcut ") +
            (event.state == fw::ShortcutState::pressed ? "pressed " : "released ") +
            std::to_string(hotkey.modifiers) + " " + hotkey.code + (id_ok ? "" : " bad-id"));
      });
  g_service = &service;

  std::unique_ptr<Display, int (*)(Display*)> other(XOpenDisplay(nullptr), XCloseDisplay);
  if (!other) return 4;
  g_other = other.get();
  report_other("Control+Alt+K", other_client_grab(other.get(), 'k', ControlMask | Mod1Mask));

  report("register Control+Shift+Space", call("register", {{"shortcut", "Control+Shift+Space"}}));
  report("register ctrl+shift+space", call("register", {{"shortcut", "ctrl+shift+space"}}));
  report("register Control+Alt+K", call("register", {{"shortcut", "Control+Alt+K"}}));
  report("register Control+Shift+Nope", call("register", {{"shortcut", "Control+Shift+Nope"}}));
  report("register_all Control+Shift+U,Control+Alt+K",
         call("register_all", {{"shortcuts", {"Control+Shift+U", "Control+Alt+K"}}}));
  report("is_registered Control+Shift+U", call("is_registered", {{"shortcut", "Control+Shift+U"}}));
  report("register Control+Shift+J", call("register", {{"shortcut", "Control+Shift+J"}}));
  report("unregister Control+Shift+J", call("unregister", {{"shortcut", "Control+Shift+J"}}));
  report_other("Control+Shift+J", other_client_grab(other.get(), 'j', ControlMask | ShiftMask));
  report("is_registered Control+Shift+Space",
         call("is_registered", {{"shortcut", "Control+Shift+Space"}}));

  GtkWidget* window = open_window(0, "active");
  on_keys(window, G_CALLBACK(on_window_key), nullptr);
  // The shell's guard first, then what stands for the page.
  GtkWidget* guarded = open_window(200, "guarded-active");
  fw::keep_gesture_keys_from_pages(GTK_WINDOW(guarded));
  on_keys(guarded, G_CALLBACK(on_page_press), G_CALLBACK(on_page_release));
  gtk_widget_show(window);
  gtk_widget_show(guarded);
  XSync(gdk_xdisplay(), False);

  std::unique_ptr<GIOChannel, void (*)(GIOChannel*)> input(g_io_channel_unix_new(0),
                                                           g_io_channel_unref);
  g_io_add_watch(input.get(), static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_stdin,
                 nullptr);
  say("ready window=" + std::to_string(xid_of(window)) + " guarded=" + std::to_string(xid_of(guarded)));
  std::unique_ptr<GMainLoop, void (*)(GMainLoop*)> loop(g_main_loop_new(nullptr, FALSE), g_main_loop_unref);
  g_loop = loop.get();
  g_main_loop_run(loop.get());
  return 0;
}
