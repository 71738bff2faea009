/* The launch benchmark's X helper: the moment a window is mapped, and closing a window the way a
 * window manager does, so the benchmark needs no window manager.
 *   window_watch map <window id>    prints "ready" once it listens, then, when the window is
 *                                   mapped, the CLOCK_MONOTONIC time in ns, and exits
 *   window_watch close <window id>  sends WM_DELETE_WINDOW and waits until the window is unmapped */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static int wait_for(Display* display, Window window, int type) {
  XEvent event;
  for (;;) {
    XWindowEvent(display, window, StructureNotifyMask, &event);
    if (event.type == type) return 0;
  }
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: window_watch map|close <window id>\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "window_watch: cannot open the display\n");
    return 1;
  }
  Window window = (Window)strtoul(argv[2], NULL, 0);
  XSelectInput(display, window, StructureNotifyMask);
  XSync(display, False);
  if (strcmp(argv[1], "map") == 0) {
    printf("ready\n");
    fflush(stdout);
    wait_for(display, window, MapNotify);
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    printf("%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    return 0;
  }
  XWindowAttributes attributes;
  XGetWindowAttributes(display, window, &attributes);
  if (attributes.map_state == IsUnmapped) return 0;
  XEvent message;
  memset(&message, 0, sizeof message);
  message.xclient.type = ClientMessage;
  message.xclient.window = window;
  message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  message.xclient.format = 32;
  message.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  message.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &message);
  XFlush(display);
  return wait_for(display, window, UnmapNotify);
}
