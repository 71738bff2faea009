// The application's own menus, kept in its record: the standard menu's tree, in a table of its
// own so that no page can reach it by resource id. Main thread.
#pragma once

#include <cstdint>
#include <set>

#include "framework/commands/image_resources.hpp"
#include "framework/core/menus/menu_model.hpp"

namespace kestrin::framework {

struct MenuState {
  ResourceTable ids;  // the standard menu's resource ids; it holds no images
  MenuTable standard;
  std::uint64_t standard_rid = 0;  // 0: not made yet
  // The pages' menus as a backend follows them: whether it does, and the trees whose redraw is
  // queued (redraws are coalesced onto the loop).
  bool watching = false;
  std::set<std::uint64_t> redraws_due;
};

}  // namespace kestrin::framework
