#include "framework/core/menus/menu_state.hpp"

#include "framework/core/app_core.hpp"

namespace kestrin::framework {

MenuState::MenuState() {
  // The tables live and die together, so the closers may hold them.
  resources.closers.push_back([this](std::uint64_t rid) { return close_node(pages, rid); });
  resources.closers.push_back([this](std::uint64_t rid) { return remove_tray(trays, rid); });
}

MenuState& menu_state(core::AppCore& core) {
  if (!core.menus) core.menus = std::make_shared<MenuState>();
  return *core.menus;
}

MenuState& menu_state(const AppHandle& app) { return menu_state(*app.state); }

}  // namespace kestrin::framework
