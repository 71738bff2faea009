// What GTK 4 no longer says about a toplevel, said to the window manager through the window's X11
// surface: keep above or below, on every desktop, out of the taskbar and pager, the window's type,
// never taking the focus, not focused when it maps, its place on the desktop, and a largest size.
// GDK writes its own _NET_WM_STATE, WM_HINTS and size hints each time it maps a window, so the
// backend maps a window through map_with_attributes, which corrects them before the window
// manager reads them; on a mapped window, changes go to the window manager as EWMH client
// messages. Coordinates are logical (GTK's); X's are those times the surface's scale.
// Needs GTK on the X11 backend; on any other display these calls do nothing. Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace kestrin::framework::x11 {

struct SurfaceAttributes {
  bool keep_above = false;
  bool keep_below = false;
  bool sticky = false;  // on every desktop
  bool skip_taskbar = false;
  bool skip_pager = false;
  bool accepts_focus = true;  // false: never takes the keyboard focus, not even from a click
  bool focus_on_map = true;   // false: not focused when it maps
  enum class Type { normal, dialog, utility } type = Type::normal;
  std::optional<int> max_width, max_height;  // logical, of the whole window
  std::vector<unsigned long> icon;  // _NET_WM_ICON's cardinals: width, height, ARGB pixels; empty: none
};

// The window icon's _NET_WM_ICON payload from RGBA pixels, row by row; empty when they do not
// make a width × height picture.
std::vector<unsigned long> icon_cardinals(unsigned width, unsigned height, const std::vector<unsigned char>& rgba);

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The window's X11 surface exists (realized on an X11 display).
bool has_x11_surface(GtkWindow* window);

// Writes the attributes on a realized, unmapped window; nothing otherwise.
void apply_before_map(GtkWindow* window, const SurfaceAttributes& attributes);

// Runs `map` (which shows the window) with the server held, then writes the attributes over
// what GDK wrote at the map, so the window manager sees only the corrected window; a window
// that `map` did not map is left as it is. `position`, logical, is where the window goes.
void map_with_attributes(GtkWindow* window, const SurfaceAttributes& attributes,
                         const std::optional<std::pair<int, int>>& position, const std::function<void()>& map);

// Asks for the attributes' states and desktop on a mapped window (the window manager may drop
// them across an unmap).
void request_states(GtkWindow* window, const SurfaceAttributes& attributes);

// Moves the window's frame to (x, y), logical, as the window manager places frames (the client
// window's gravity). False when the window has no X11 surface.
bool move(GtkWindow* window, int x, int y);

// Raises the window in its stacking layer without activating it.
void raise(GtkWindow* window);

// The client area's rectangle on the root window, logical.
std::optional<Rect> inner_rect(GtkWindow* window);
// The frame's rectangle on the root window (the client area and the window manager's frame
// extents), logical.
std::optional<Rect> frame_rect(GtkWindow* window);

// The window manager keeps the window above others (whoever asked for it).
bool is_kept_above(GtkWindow* window);

// The largest size again where GDK rewrote the size hints without it (after a layout).
void keep_max_size(GtkWindow* window, const SurfaceAttributes& attributes);

}  // namespace kestrin::framework::x11
