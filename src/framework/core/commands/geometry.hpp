// Positions, sizes and monitors as the window and webview groups answer them. Pages get
// physical pixels: the platform converts its own units before these records are made. No
// platform type; any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kestrin::framework::commands {

struct Point {
  long long x = 0, y = 0;
};
struct Size {
  long long width = 0, height = 0;
};

struct MonitorFacts {
  std::optional<std::string> name;  // none: the system names no model
  Point position;
  Size size;
  long long scale = 1;
  Point work_position;  // the part not taken by panels and docks
  Size work_size;
};

nlohmann::json position_json(Point point);                           // {x, y}
nlohmann::json size_json(Size size);                                 // {width, height}
// {name, position, size, scaleFactor, workArea: {position, size}}, or null for none.
nlohmann::json monitor_json(const std::optional<MonitorFacts>& monitor);
nlohmann::json monitors_json(const std::vector<MonitorFacts>& monitors);  // [monitor…]

}  // namespace kestrin::framework::commands
