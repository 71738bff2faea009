// Toplevel attributes through the X11 surface (gtk4_x11_surface.hpp): EWMH (_NET_WM_STATE,
// _NET_WM_DESKTOP, _NET_WM_WINDOW_TYPE) and ICCCM (WM_HINTS, WM_PROTOCOLS, WM_NORMAL_HINTS).
#include "framework/backends/gtk/gtk4/gtk4_x11_surface.hpp"

#include <gdk/x11/gdkx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <vector>

namespace kestrin::framework::x11 {
namespace {

constexpr long net_wm_state_remove = 0;
constexpr long net_wm_state_add = 1;
constexpr long source_application = 1;
constexpr unsigned long all_desktops = 0xFFFFFFFFul;

struct Target {
  GdkSurface* surface = nullptr;
  Display* display = nullptr;
  ::Window xid = 0;
  int scale = 1;
};

std::optional<Target> target_of(GtkWindow* window) {
  if (!window || !gtk_widget_get_realized(GTK_WIDGET(window))) return std::nullopt;
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (!surface || !GDK_IS_X11_SURFACE(surface)) return std::nullopt;
  Target target;
  target.surface = surface;
  target.display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
  target.xid = gdk_x11_surface_get_xid(surface);
  target.scale = std::max(1, gdk_surface_get_scale_factor(surface));
  return target.xid ? std::optional<Target>(target) : std::nullopt;
}

Atom atom(const Target& target, const char* name) { return XInternAtom(target.display, name, False); }

::Window root_of(const Target& target) { return DefaultRootWindow(target.display); }

// The window's atoms in an ATOM property, empty when it has none.
std::vector<Atom> read_atoms(const Target& target, Atom property) {
  std::vector<Atom> out;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(target.display, target.xid, property, 0, 1024, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success && data) {
    if (type == XA_ATOM && format == 32) {
      const auto* atoms = reinterpret_cast<const Atom*>(data);
      out.assign(atoms, atoms + count);
    }
    XFree(data);
  }
  return out;
}

void write_atoms(const Target& target, Atom property, const std::vector<Atom>& atoms) {
  XChangeProperty(target.display, target.xid, property, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
}

struct StateChoice {
  const char* name;
  bool on;
};

std::vector<StateChoice> state_choices(const SurfaceAttributes& a) {
  return {{"_NET_WM_STATE_ABOVE", a.keep_above},
          {"_NET_WM_STATE_BELOW", a.keep_below},
          {"_NET_WM_STATE_STICKY", a.sticky},
          {"_NET_WM_STATE_SKIP_TASKBAR", a.skip_taskbar},
          {"_NET_WM_STATE_SKIP_PAGER", a.skip_pager}};
}

// Adds the states asked for to the window's own property (only while the window manager does
// not yet manage the window: afterwards the property is the window manager's).
void write_states(const Target& target, const SurfaceAttributes& attributes) {
  Atom property = atom(target, "_NET_WM_STATE");
  std::vector<Atom> states = read_atoms(target, property);
  bool changed = false;
  for (const StateChoice& choice : state_choices(attributes)) {
    if (!choice.on) continue;
    Atom state = atom(target, choice.name);
    if (std::find(states.begin(), states.end(), state) == states.end()) {
      states.push_back(state);
      changed = true;
    }
  }
  if (changed) write_atoms(target, property, states);
}

void write_desktop(const Target& target, const SurfaceAttributes& attributes) {
  if (!attributes.sticky) return;
  unsigned long desktop = all_desktops;
  XChangeProperty(target.display, target.xid, atom(target, "_NET_WM_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&desktop), 1);
}

void write_type(const Target& target, const SurfaceAttributes& attributes) {
  const char* name = nullptr;
  switch (attributes.type) {
    case SurfaceAttributes::Type::normal: return;  // GDK's own
    case SurfaceAttributes::Type::dialog: name = "_NET_WM_WINDOW_TYPE_DIALOG"; break;
    case SurfaceAttributes::Type::utility: name = "_NET_WM_WINDOW_TYPE_UTILITY"; break;
  }
  write_atoms(target, atom(target, "_NET_WM_WINDOW_TYPE"), {atom(target, name)});
}

// ICCCM's "no input" model: the input hint off and no WM_TAKE_FOCUS, so the window manager
// neither gives the window the focus nor asks it to take it.
void write_focus(const Target& target, const SurfaceAttributes& attributes) {
  if (attributes.accepts_focus) return;
  XWMHints hints{};
  if (XWMHints* current = XGetWMHints(target.display, target.xid)) {
    hints = *current;
    XFree(current);
  }
  hints.flags |= InputHint;
  hints.input = False;
  XSetWMHints(target.display, target.xid, &hints);

  Atom* protocols = nullptr;
  int count = 0;
  if (XGetWMProtocols(target.display, target.xid, &protocols, &count) && protocols) {
    Atom take_focus = atom(target, "WM_TAKE_FOCUS");
    std::vector<Atom> kept;
    for (int i = 0; i < count; ++i)
      if (protocols[i] != take_focus) kept.push_back(protocols[i]);
    if (int(kept.size()) != count) XSetWMProtocols(target.display, target.xid, kept.data(), int(kept.size()));
    XFree(protocols);
  }
}

void write_user_time(const Target& target, const SurfaceAttributes& attributes) {
  // A user time of 0 asks the window manager not to focus the window as it maps.
  if (!attributes.focus_on_map || !attributes.accepts_focus) gdk_x11_surface_set_user_time(target.surface, 0);
}

// The size hints GDK wrote, with a largest size and, for a placed window, the position the
// program asks for (else the window manager places it as it likes).
void write_size_hints(const Target& target, const SurfaceAttributes& attributes,
                      const std::optional<std::pair<int, int>>& position) {
  if (!attributes.max_width && !attributes.max_height && !position) return;
  XSizeHints hints{};
  long supplied = 0;
  if (!XGetWMNormalHints(target.display, target.xid, &hints, &supplied)) hints = XSizeHints{};
  if (attributes.max_width || attributes.max_height) {
    if (!(hints.flags & PMaxSize)) {
      hints.max_width = G_MAXINT / 2;
      hints.max_height = G_MAXINT / 2;
    }
    if (attributes.max_width) hints.max_width = *attributes.max_width * target.scale;
    if (attributes.max_height) hints.max_height = *attributes.max_height * target.scale;
    hints.flags |= PMaxSize;
  }
  if (position) {
    hints.flags |= USPosition | PPosition;
    hints.x = position->first * target.scale;
    hints.y = position->second * target.scale;
  }
  XSetWMNormalHints(target.display, target.xid, &hints);
}

void send_to_root(const Target& target, Atom type, long l0, long l1, long l2, long l3) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.serial = 0;
  event.xclient.send_event = True;
  event.xclient.display = target.display;
  event.xclient.window = target.xid;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = l0;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  XSendEvent(target.display, root_of(target), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

bool is_mapped(const Target& target) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(target.display, target.xid, &attributes) && attributes.map_state != IsUnmapped;
}

// GTK 4 takes its window icons from the icon theme only; the application's own picture is
// given to the window manager as the window's icon property.
void write_icon(const Target& target, const SurfaceAttributes& attributes) {
  if (attributes.icon.empty()) return;
  XChangeProperty(target.display, target.xid, atom(target, "_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(attributes.icon.data()), int(attributes.icon.size()));
}

void write_all(const Target& target, const SurfaceAttributes& attributes,
               const std::optional<std::pair<int, int>>& position) {
  write_icon(target, attributes);
  write_states(target, attributes);
  write_desktop(target, attributes);
  write_type(target, attributes);
  write_focus(target, attributes);
  write_user_time(target, attributes);
  write_size_hints(target, attributes, position);
}

}  // namespace

std::vector<unsigned long> icon_cardinals(unsigned width, unsigned height, const std::vector<unsigned char>& rgba) {
  if (width == 0 || height == 0 || rgba.size() != std::size_t(width) * height * 4) return {};
  std::vector<unsigned long> out;
  out.reserve(2 + std::size_t(width) * height);
  out.push_back(width);
  out.push_back(height);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    const unsigned long r = rgba[i], g = rgba[i + 1], b = rgba[i + 2], a = rgba[i + 3];
    out.push_back((a << 24) | (r << 16) | (g << 8) | b);
  }
  return out;
}

bool has_x11_surface(GtkWindow* window) { return target_of(window).has_value(); }

void apply_before_map(GtkWindow* window, const SurfaceAttributes& attributes) {
  auto target = target_of(window);
  if (!target || is_mapped(*target)) return;
  write_all(*target, attributes, std::nullopt);
}

void map_with_attributes(GtkWindow* window, const SurfaceAttributes& attributes,
                         const std::optional<std::pair<int, int>>& position, const std::function<void()>& map) {
  auto target = target_of(window);
  if (!target || is_mapped(*target)) {
    map();
    return;
  }
  Display* display = target->display;
  ::Window xid = target->xid;
  // Held from GDK's map to the corrections: the window manager handles the map request only
  // once the window carries what this window asks for.
  XGrabServer(display);
  map();
  // The map may have destroyed the window (a handler); the target is then stale.
  auto after = target_of(window);
  if (after && after->xid == xid) {
    if (position) XMoveWindow(display, xid, position->first * after->scale, position->second * after->scale);
    write_all(*after, attributes, position);
  }
  XUngrabServer(display);
  XFlush(display);
}

void request_states(GtkWindow* window, const SurfaceAttributes& attributes) {
  auto target = target_of(window);
  if (!target) return;
  if (!is_mapped(*target)) {
    write_all(*target, attributes, std::nullopt);
    return;
  }
  Atom state = atom(*target, "_NET_WM_STATE");
  for (const StateChoice& choice : state_choices(attributes)) {
    if (choice.on) send_to_root(*target, state, net_wm_state_add, long(atom(*target, choice.name)), 0, source_application);
  }
  if (attributes.sticky)
    send_to_root(*target, atom(*target, "_NET_WM_DESKTOP"), long(all_desktops), source_application, 0, 0);
  XFlush(target->display);
}

bool move(GtkWindow* window, int x, int y) {
  auto target = target_of(window);
  if (!target) return false;
  if (!is_mapped(*target)) {
    // Asked for before the map as well, so the window manager's placement does not win.
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(target->display, target->xid, &hints, &supplied)) hints = XSizeHints{};
    hints.flags |= USPosition | PPosition;
    hints.x = x * target->scale;
    hints.y = y * target->scale;
    XSetWMNormalHints(target->display, target->xid, &hints);
  }
  XMoveWindow(target->display, target->xid, x * target->scale, y * target->scale);
  XFlush(target->display);
  return true;
}

void raise(GtkWindow* window) {
  auto target = target_of(window);
  if (!target) return;
  XRaiseWindow(target->display, target->xid);
  XFlush(target->display);
}

std::optional<Rect> inner_rect(GtkWindow* window) {
  auto target = target_of(window);
  if (!target) return std::nullopt;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(target->display, target->xid, &attributes)) return std::nullopt;
  int x = 0, y = 0;
  ::Window child = 0;
  if (!XTranslateCoordinates(target->display, target->xid, root_of(*target), 0, 0, &x, &y, &child))
    return std::nullopt;
  const int s = target->scale;
  return Rect{x / s, y / s, attributes.width / s, attributes.height / s};
}

std::optional<Rect> frame_rect(GtkWindow* window) {
  auto inner = inner_rect(window);
  if (!inner) return std::nullopt;
  auto target = target_of(window);
  long extents[4] = {0, 0, 0, 0};  // left, right, top, bottom
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(target->display, target->xid, atom(*target, "_NET_FRAME_EXTENTS"), 0, 4, False,
                         XA_CARDINAL, &type, &format, &count, &after, &data) == Success && data) {
    if (type == XA_CARDINAL && format == 32 && count == 4) {
      const auto* values = reinterpret_cast<const long*>(data);
      std::copy(values, values + 4, extents);
    }
    XFree(data);
  }
  const int s = target->scale;
  const int left = int(extents[0]) / s, right = int(extents[1]) / s, top = int(extents[2]) / s,
            bottom = int(extents[3]) / s;
  return Rect{inner->x - left, inner->y - top, inner->width + left + right, inner->height + top + bottom};
}

bool is_kept_above(GtkWindow* window) {
  auto target = target_of(window);
  if (!target) return false;
  std::vector<Atom> states = read_atoms(*target, atom(*target, "_NET_WM_STATE"));
  return std::find(states.begin(), states.end(), atom(*target, "_NET_WM_STATE_ABOVE")) != states.end();
}

void keep_max_size(GtkWindow* window, const SurfaceAttributes& attributes) {
  if (!attributes.max_width && !attributes.max_height) return;
  auto target = target_of(window);
  if (!target) return;
  XSizeHints hints{};
  long supplied = 0;
  if (XGetWMNormalHints(target->display, target->xid, &hints, &supplied) && (hints.flags & PMaxSize) &&
      (!attributes.max_width || hints.max_width == *attributes.max_width * target->scale) &&
      (!attributes.max_height || hints.max_height == *attributes.max_height * target->scale))
    return;
  write_size_hints(*target, attributes, std::nullopt);
  XFlush(target->display);
}

}  // namespace kestrin::framework::x11
