#include "framework/core/commands/geometry.hpp"

namespace kestrin::framework::commands {

nlohmann::json position_json(Point point) { return {{"x", point.x}, {"y", point.y}}; }

nlohmann::json size_json(Size size) { return {{"width", size.width}, {"height", size.height}}; }

nlohmann::json monitor_json(const std::optional<MonitorFacts>& monitor) {
  if (!monitor) return nullptr;
  return {
      {"name", monitor->name ? nlohmann::json(*monitor->name) : nlohmann::json(nullptr)},
      {"position", position_json(monitor->position)},
      {"size", size_json(monitor->size)},
      {"scaleFactor", monitor->scale},
      {"workArea", {{"position", position_json(monitor->work_position)}, {"size", size_json(monitor->work_size)}}},
  };
}

nlohmann::json monitors_json(const std::vector<MonitorFacts>& monitors) {
  nlohmann::json out = nlohmann::json::array();
  for (const MonitorFacts& monitor : monitors) out.push_back(monitor_json(monitor));
  return out;
}

}  // namespace kestrin::framework::commands
