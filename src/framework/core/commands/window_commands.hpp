// plugin:window|…: read-only queries about a window, and internal_toggle_maximize (the page's
// own title bar double-click). Each acts on the window named by the optional arg `label`, else on
// the calling window. Sizes and positions are physical pixels: {width, height}, {x, y}.
//   inner_size: the page's viewport (below the menu bar); inner_position: its top-left on screen.
//   outer_size, outer_position: the window with the window manager's frame.
//   monitors: {name, position, size, scaleFactor, workArea: {position, size}}, or null.
//   monitor_from_point {x, y} (physical) → the monitor holding the point, or null.
//   theme → "light" | "dark"; scale_factor → number; title → string; is_* → bool;
//   get_all_windows → [label…]; activity_name, scene_identifier → null.
// The command table, argument checks and answers are here; a backend answers the questions
// about one window through WindowQueries. No platform type. Main thread (the table's commands
// run where page calls are answered).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/api/app.hpp"
#include "framework/core/commands/geometry.hpp"

namespace kestrin::framework::commands {

enum class WindowFlag {
  always_on_top, closable, decorated, enabled, focused, fullscreen, maximizable, maximized, minimizable,
  minimized, resizable, visible,
};

// What the theme in force says; the answer is "dark" when the application asks for the dark
// variant or the theme's name ends in "-dark" or ":dark" (any case).
struct ThemeFacts {
  bool prefer_dark = false;
  std::string name;
};
std::string theme_text(const ThemeFacts& theme);

// One window, as the backend sees it; made for one command and dropped after it.
class WindowQueries {
 public:
  virtual ~WindowQueries() = default;
  virtual Point inner_position() = 0;
  virtual Size inner_size() = 0;
  virtual Point outer_position() = 0;
  virtual Size outer_size() = 0;
  virtual std::optional<MonitorFacts> current_monitor() = 0;
  virtual std::optional<MonitorFacts> primary_monitor() = 0;
  virtual std::vector<MonitorFacts> monitors() = 0;
  virtual std::optional<MonitorFacts> monitor_at(Point point) = 0;  // physical desktop coordinates
  virtual std::optional<Point> cursor_position() = 0;               // none: no pointer device
  virtual ThemeFacts theme() = 0;
  virtual std::string title() = 0;
  virtual long long scale_factor() = 0;
  virtual bool flag(WindowFlag which) = 0;
  virtual void set_maximized(bool maximized) = 0;  // asked only of a maximizable window
};

struct WindowOperations {
  std::function<std::vector<std::string>(const AppHandle&)> labels;  // every window, in label order
  // The window with this label, or null.
  std::function<std::unique_ptr<WindowQueries>(const AppHandle&, const std::string& label)> find;
};

Service window_service(WindowOperations operations);

// monitor_from_point {x, y}: numbers, cut to whole pixels. A point beyond any screen's reach is
// held at ±2^62 so that the whole number stays defined.
Result<Point> read_point(const nlohmann::json& args);

// The flags a backend cannot read off its window: configured windows answer their definition
// (`definition` null for windows made in code, which are minimisable and maximisable when they
// are `ordinary` windows, not panels). A window whose size is fixed is never maximisable; one is
// always on top when the shell keeps it there, its definition says so or the user raised it.
const WindowDefinition* definition_of(const Context& context, std::string_view label);
bool minimizable(const WindowDefinition* definition, bool ordinary);
bool maximizable(const WindowDefinition* definition, bool ordinary, bool resizable);
bool always_on_top(const WindowDefinition* definition, bool kept_above, bool raised_by_user);

}  // namespace kestrin::framework::commands
