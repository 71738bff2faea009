// A panel (a window that never takes the focus) kept in its own terms on X11, whatever the window
// manager does with it:
// - it asks for no attention: window managers that mark a window mapped without the focus
//   (_NET_WM_STATE_DEMANDS_ATTENTION: mutter, metacity, marco, kwin at times) have the mark
//   taken off again at once, with the EWMH state request;
// - it keeps its size and place: a window manager that resizes or moves it anyway (icewm and
//   fluxbox apply a pager's _NET_MOVERESIZE_WINDOW past the fixed size hints) is asked for the
//   panel's own geometry again.
// The panel answers a window manager a few times in one showing at most, so a window manager
// that insists is never fought in a loop: its word stands until the next show.
// Xlib only, below any toolkit: a GTK backend hands the panel's X events to panel_event.
// The header names no X type beyond Xlib's own forward-declared structures, so a backend header
// may hold a PanelKeeper without Xlib's macros.
// Threads: the thread that owns the display connection (GTK's main thread).
#pragma once

#include <optional>
#include <utility>

struct _XDisplay;
union _XEvent;

namespace kestrin::framework::x11 {

// A window's rectangle on the root window, in X pixels.
struct PanelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PanelRect&) const = default;
};

// What the panel keeps: its size (when it is fixed) and its place (once asked for), in the
// toolkit's logical pixels or, as geometry_to_restore takes it, in X pixels.
struct PanelGeometry {
  std::optional<std::pair<int, int>> size;
  std::optional<std::pair<int, int>> place;
};

// How often in one showing the panel answers the window manager, for each of the two marks.
constexpr int panel_answers_per_show = 3;

// The answers given since the panel was last shown.
struct PanelAnswers {
  int attention_cleared = 0;
  int geometry_restored = 0;
};

// Whether to take a demands-attention mark off now (and counts it). Pure.
bool take_attention_off(PanelAnswers& answers, bool demands_attention);
// The rectangle to ask for when the panel is `seen` somewhere else than `kept` says (both in X
// pixels), or nothing
// (it is where it belongs, or the showing's answers are used up); counts an answer. Pure.
std::optional<PanelRect> geometry_to_restore(PanelAnswers& answers, const PanelGeometry& kept,
                                             const PanelRect& seen);

struct PanelKeeper {
  _XDisplay* display = nullptr;
  unsigned long window = 0;  // the panel's X window (its client window, not a frame)
  PanelGeometry kept;  // logical
  int scale = 1;       // X pixels per logical pixel
  PanelAnswers answers;
};

// PanelGeometry in X pixels.
PanelGeometry in_x_pixels(const PanelGeometry& logical, int scale);

// Starts watching the window's state and geometry (adds to the events the toolkit selects on it).
void panel_watch(PanelKeeper& keeper);
// Before each show: a fresh allowance of answers for the showing.
void panel_showing(PanelKeeper& keeper);
// One X event of the display: the panel's own state changes and configure notices are answered;
// everything else is passed over.
void panel_event(PanelKeeper& keeper, const _XEvent& event);

}  // namespace kestrin::framework::x11
