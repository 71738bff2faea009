#include "framework/backends/gtk/builtin_groups.hpp"

#include "framework/core/menus/menu_state.hpp"

namespace kestrin::framework {

std::vector<Service> builtin_groups(core::AppCore& core) {
  std::vector<Service> all;
  all.push_back(app_group());
  all.push_back(image_group(menu_state(core).resources));
  all.push_back(webview_group());
  all.push_back(window_group());
  return all;
}

}  // namespace kestrin::framework
