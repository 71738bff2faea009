#include "framework/core/menus/menu_actions.hpp"

#include <memory>

#include "framework/core/app_core.hpp"
#include "framework/core/backend/menu_host.hpp"
#include "framework/core/menus/menu_state.hpp"

namespace kestrin::framework {

const MenuTable& menu_table(const AppHandle& app, MenuTree tree) {
  MenuState& state = menu_state(app);
  return tree == MenuTree::standard ? state.standard : state.pages;
}

void follow_menus(const AppHandle& app) {
  MenuState& state = menu_state(app);
  if (state.watching) return;
  state.watching = true;
  // The table's handler holds no handle of its own: the application owns the table.
  std::weak_ptr<core::AppCore> weak = app.state;
  state.pages.changed = [weak](std::uint64_t root) {
    if (auto alive = weak.lock()) schedule_redraw(AppHandle{alive}, root);
  };
  app.state->backend->menus().follow(app);
}

void schedule_redraw(const AppHandle& app, std::uint64_t root) {
  if (!menu_state(app).redraws_due.insert(root).second) return;
  std::weak_ptr<core::AppCore> weak = app.state;
  (void)post(app, [weak, root] {
    auto alive = weak.lock();
    if (!alive) return;
    AppHandle held{alive};
    MenuState& state = menu_state(held);
    state.redraws_due.erase(root);
    alive->backend->menus().redraw(held, root);
    // A tree closed is taken off the tray icons that showed it.
    if (!find_node(state.pages, root)) drop_menu(state.trays, root);
  });
}

void perform(const AppHandle& app, Predefined which, const std::string& window) {
  core::AppCore& core = *app.state;
  WindowEntry* entry = core::find_entry(core, window);
  if (!entry || !entry->window) return;
  MenuHost& host = core.backend->menus();
  switch (which) {
    case Predefined::separator: return;
    case Predefined::undo: return host.edit(app, window, EditCommand::undo);
    case Predefined::redo: return host.edit(app, window, EditCommand::redo);
    case Predefined::cut: return host.edit(app, window, EditCommand::cut);
    case Predefined::copy: return host.edit(app, window, EditCommand::copy);
    case Predefined::paste: return host.edit(app, window, EditCommand::paste);
    case Predefined::select_all: return host.edit(app, window, EditCommand::select_all);
    case Predefined::close_window: return host.close_window(app, window);
    case Predefined::minimize: return host.minimize(app, window);
    case Predefined::maximize: return host.toggle_maximized(app, window);
    case Predefined::fullscreen: return host.toggle_fullscreen(app, window);
    case Predefined::hide:
      // Every window of the application, as macOS's Hide does.
      for (auto& [label, other] : core.entries)
        if (other.window) (void)other.window->hide();
      return;
    case Predefined::quit: return core.backend->quit();
    case Predefined::about: return host.show_about(app, window);
    case Predefined::reload: return host.reload(app, window);
    case Predefined::zoom_in: return host.zoom(app, window, ZoomChange::in);
    case Predefined::zoom_out: return host.zoom(app, window, ZoomChange::out);
    case Predefined::actual_size: return host.zoom(app, window, ZoomChange::actual_size);
  }
}

void activate_item(const AppHandle& app, MenuTree tree, std::uint64_t rid, const std::string& window) {
  MenuState& state = menu_state(app);
  auto activation = activate(tree == MenuTree::standard ? state.standard : state.pages, rid);
  if (!activation) return;
  if (activation->predefined) return perform(app, *activation->predefined, window);
  // Only the page that made the item hears of it.
  (void)emit_to(app, activation->owner, menu_event, activation->payload);
}

std::uint64_t standard_menu(const AppHandle& app, const std::string& owner) {
  MenuState& state = menu_state(app);
  if (!state.standard_rid)
    state.standard_rid = create_default_menu({state.standard, state.ids}, owner, framework::context(app).product_name);
  return state.standard_rid;
}

}  // namespace kestrin::framework
