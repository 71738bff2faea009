#include "framework/backends/gtk/builtin_groups.hpp"

#include <vector>

namespace kestrin::framework {

const Service* find_builtin_group(std::string_view name) {
  static const std::vector<Service> groups = [] {
    std::vector<Service> all;
    all.push_back(app_group());
    all.push_back(image_group());
    all.push_back(resources_group());
    all.push_back(menu_group());
    all.push_back(tray_group());
    all.push_back(webview_group());
    all.push_back(window_group());
    return all;
  }();
  for (const Service& group : groups) {
    if (group.name == name) return &group;
  }
  return nullptr;
}

}  // namespace kestrin::framework
