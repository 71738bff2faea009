// The panel's attention mark and geometry (x11_panel_keeper.hpp): EWMH's _NET_WM_STATE request
// to the root window takes the mark off; an ICCCM configure request asks for the geometry again.
#include "framework/backends/linux/x11/x11_panel_keeper.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

namespace kestrin::framework::x11 {
namespace {

constexpr long net_wm_state_remove = 0;
constexpr long source_application = 1;

bool is_mapped(const PanelKeeper& keeper) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(keeper.display, keeper.window, &attributes) && attributes.map_state != IsUnmapped;
}

bool demands_attention(const PanelKeeper& keeper) {
  Atom wanted = XInternAtom(keeper.display, "_NET_WM_STATE_DEMANDS_ATTENTION", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(keeper.display, keeper.window, XInternAtom(keeper.display, "_NET_WM_STATE", False), 0,
                         1024, False, XA_ATOM, &type, &format, &count, &after, &data) == Success && data) {
    if (type == XA_ATOM && format == 32) {
      const auto* atoms = reinterpret_cast<const Atom*>(data);
      found = std::find(atoms, atoms + count, wanted) != atoms + count;
    }
    XFree(data);
  }
  return found;
}

// A mapped window's states are the window manager's: the client asks it, as EWMH says.
void ask_attention_off(const PanelKeeper& keeper) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.send_event = True;
  event.xclient.display = keeper.display;
  event.xclient.window = keeper.window;
  event.xclient.message_type = XInternAtom(keeper.display, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = net_wm_state_remove;
  event.xclient.data.l[1] = long(XInternAtom(keeper.display, "_NET_WM_STATE_DEMANDS_ATTENTION", False));
  event.xclient.data.l[2] = 0;
  event.xclient.data.l[3] = source_application;
  XSendEvent(keeper.display, DefaultRootWindow(keeper.display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(keeper.display);
}

std::optional<PanelRect> seen_rect(const PanelKeeper& keeper) {
  ::Window root = 0, child = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (!XGetGeometry(keeper.display, keeper.window, &root, &x, &y, &width, &height, &border, &depth))
    return std::nullopt;
  // Inside a window manager's frame the window's own coordinates are the frame's.
  if (!XTranslateCoordinates(keeper.display, keeper.window, root, 0, 0, &x, &y, &child)) return std::nullopt;
  return PanelRect{x, y, int(width), int(height)};
}

void check_attention(PanelKeeper& keeper) {
  if (!is_mapped(keeper)) return;
  if (take_attention_off(keeper.answers, demands_attention(keeper))) ask_attention_off(keeper);
}

void check_geometry(PanelKeeper& keeper) {
  if (!keeper.kept.size && !keeper.kept.place) return;
  if (!is_mapped(keeper)) return;
  auto seen = seen_rect(keeper);
  if (!seen) return;
  auto wanted = geometry_to_restore(keeper.answers, in_x_pixels(keeper.kept, keeper.scale), *seen);
  if (!wanted) return;
  XMoveResizeWindow(keeper.display, keeper.window, wanted->x, wanted->y, unsigned(wanted->width),
                    unsigned(wanted->height));
  XFlush(keeper.display);
}

}  // namespace

bool take_attention_off(PanelAnswers& answers, bool demands) {
  if (!demands || answers.attention_cleared >= panel_answers_per_show) return false;
  ++answers.attention_cleared;
  return true;
}

std::optional<PanelRect> geometry_to_restore(PanelAnswers& answers, const PanelGeometry& kept, const PanelRect& seen) {
  PanelRect wanted = seen;
  if (kept.size) {
    wanted.width = kept.size->first;
    wanted.height = kept.size->second;
  }
  if (kept.place) {
    wanted.x = kept.place->first;
    wanted.y = kept.place->second;
  }
  if (wanted == seen || answers.geometry_restored >= panel_answers_per_show) return std::nullopt;
  ++answers.geometry_restored;
  return wanted;
}

PanelGeometry in_x_pixels(const PanelGeometry& logical, int scale) {
  PanelGeometry out;
  if (logical.size) out.size = std::pair<int, int>(logical.size->first * scale, logical.size->second * scale);
  if (logical.place) out.place = std::pair<int, int>(logical.place->first * scale, logical.place->second * scale);
  return out;
}

void panel_watch(PanelKeeper& keeper) {
  if (!keeper.display || !keeper.window) return;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(keeper.display, keeper.window, &attributes)) return;
  // Added to what the toolkit selects: a client has one event mask per window.
  const long needed = PropertyChangeMask | StructureNotifyMask;
  if ((attributes.your_event_mask & needed) != needed)
    XSelectInput(keeper.display, keeper.window, attributes.your_event_mask | needed);
}

void panel_showing(PanelKeeper& keeper) { keeper.answers = PanelAnswers{}; }

void panel_event(PanelKeeper& keeper, const XEvent& event) {
  if (!keeper.display || !keeper.window) return;
  switch (event.type) {
    case PropertyNotify:
      if (event.xproperty.window == keeper.window &&
          event.xproperty.atom == XInternAtom(keeper.display, "_NET_WM_STATE", False))
        check_attention(keeper);
      return;
    case MapNotify:
      if (event.xmap.window != keeper.window || event.xmap.event != keeper.window) return;
      check_attention(keeper);
      check_geometry(keeper);
      return;
    case ConfigureNotify:
      // The window's own notice (a parent hears of its children's too).
      if (event.xconfigure.window != keeper.window || event.xconfigure.event != keeper.window) return;
      check_geometry(keeper);
      return;
    default: return;
  }
}

}  // namespace kestrin::framework::x11
