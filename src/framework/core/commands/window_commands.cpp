#include "framework/core/commands/window_commands.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

#include "framework/core/commands/target.hpp"

namespace kestrin::framework::commands {
namespace {

using Query = std::function<CommandResult(CommandCall&, WindowQueries&)>;

// Runs a query on the window the call is about.
CommandFn on_window(const WindowOperations& operations, Query query) {
  return [find = operations.find, query = std::move(query)](CommandCall& call) -> CommandResult {
    auto label = target_label(call.args, call.window_label);
    if (!label) return fail(label.error());
    std::unique_ptr<WindowQueries> window = find(call.app, *label);
    if (!window) return fail(not_found("window", *label));
    return query(call, *window);
  };
}

CommandResult monitor_from_point(CommandCall& call, WindowQueries& window) {
  auto point = read_point(call.args);
  if (!point) return fail(point.error());
  return monitor_json(window.monitor_at(*point));
}

CommandResult cursor_position(CommandCall&, WindowQueries& window) {
  auto point = window.cursor_position();
  if (!point) return fail("no pointer device");
  return position_json(*point);
}

CommandResult toggle_maximize(CommandCall&, WindowQueries& window) {
  if (window.flag(WindowFlag::maximizable)) window.set_maximized(!window.flag(WindowFlag::maximized));
  return nlohmann::json(nullptr);
}

bool ends_with_dark(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name.ends_with("-dark") || name.ends_with(":dark");
}

long long whole_pixels(double value) {
  constexpr double limit = 4611686018427387904.0;  // 2^62
  return static_cast<long long>(std::clamp(value, -limit, limit));
}

}  // namespace

std::string theme_text(const ThemeFacts& theme) {
  return theme.prefer_dark || ends_with_dark(theme.name) ? "dark" : "light";
}

Result<Point> read_point(const nlohmann::json& args) {
  if (!args.is_object() || !args.contains("x") || !args["x"].is_number() || !args.contains("y") ||
      !args["y"].is_number())
    return fail("invalid args: x and y must be numbers");
  return Point{whole_pixels(args["x"].get<double>()), whole_pixels(args["y"].get<double>())};
}

const WindowDefinition* definition_of(const Context& context, std::string_view label) {
  for (const WindowDefinition& definition : context.windows) {
    if (definition.label == label) return &definition;
  }
  return nullptr;
}

bool minimizable(const WindowDefinition* definition, bool ordinary) {
  return definition ? definition->minimizable : ordinary;
}

bool maximizable(const WindowDefinition* definition, bool ordinary, bool resizable) {
  if (!resizable) return false;
  return definition ? definition->maximizable : ordinary;
}

bool always_on_top(const WindowDefinition* definition, bool kept_above, bool raised_by_user) {
  return kept_above || (definition && definition->always_on_top) || raised_by_user;
}

Service window_service(WindowOperations operations) {
  Service group;
  group.name = "window";
  auto& c = group.commands;
  auto answer = [&](const char* name, Query query) { c[name] = on_window(operations, std::move(query)); };
  answer("inner_position", [](CommandCall&, WindowQueries& w) { return position_json(w.inner_position()); });
  answer("inner_size", [](CommandCall&, WindowQueries& w) { return size_json(w.inner_size()); });
  answer("outer_position", [](CommandCall&, WindowQueries& w) { return position_json(w.outer_position()); });
  answer("outer_size", [](CommandCall&, WindowQueries& w) { return size_json(w.outer_size()); });
  answer("current_monitor", [](CommandCall&, WindowQueries& w) { return monitor_json(w.current_monitor()); });
  answer("primary_monitor", [](CommandCall&, WindowQueries& w) { return monitor_json(w.primary_monitor()); });
  answer("available_monitors", [](CommandCall&, WindowQueries& w) { return monitors_json(w.monitors()); });
  answer("theme", [](CommandCall&, WindowQueries& w) { return nlohmann::json(theme_text(w.theme())); });
  answer("title", [](CommandCall&, WindowQueries& w) { return nlohmann::json(w.title()); });
  answer("scale_factor", [](CommandCall&, WindowQueries& w) { return nlohmann::json(w.scale_factor()); });
  // An activity (Android) and a scene (iPadOS, visionOS) have no counterpart on a desktop; a page
  // written for those platforms checks for null.
  answer("activity_name", [](CommandCall&, WindowQueries&) { return nlohmann::json(nullptr); });
  answer("scene_identifier", [](CommandCall&, WindowQueries&) { return nlohmann::json(nullptr); });
  c["monitor_from_point"] = on_window(operations, monitor_from_point);
  c["cursor_position"] = on_window(operations, cursor_position);
  c["internal_toggle_maximize"] = on_window(operations, toggle_maximize);

  const std::pair<const char*, WindowFlag> flags[] = {
      {"is_always_on_top", WindowFlag::always_on_top}, {"is_closable", WindowFlag::closable},
      {"is_decorated", WindowFlag::decorated},         {"is_enabled", WindowFlag::enabled},
      {"is_focused", WindowFlag::focused},             {"is_fullscreen", WindowFlag::fullscreen},
      {"is_maximizable", WindowFlag::maximizable},     {"is_maximized", WindowFlag::maximized},
      {"is_minimizable", WindowFlag::minimizable},     {"is_minimized", WindowFlag::minimized},
      {"is_resizable", WindowFlag::resizable},         {"is_visible", WindowFlag::visible},
  };
  for (const auto& [name, which] : flags)
    answer(name, [which = which](CommandCall&, WindowQueries& w) { return nlohmann::json(w.flag(which)); });

  c["get_all_windows"] = [labels = operations.labels](CommandCall& call) -> CommandResult {
    nlohmann::json out = nlohmann::json::array();
    for (const std::string& label : labels(call.app)) out.push_back(label);
    return out;
  };
  return group;
}

}  // namespace kestrin::framework::commands
