// Every command group a page reaches as "plugin:<group>|<command>", found in one place: first the
// services the shell registered on its builder (the opener, the global shortcut, its own), then
// the framework's groups, one table of them (framework_groups). A framework group is made from
// its command table once per application, at its first call, over the core's records and the
// backend's hosts and queries (Backend::group_queries). Main thread.
#pragma once

#include <span>
#include <string_view>

#include "framework/api/app.hpp"

namespace kestrin::framework::core {

struct AppCore;

struct GroupMaker {
  std::string_view name;
  Service (*make)(AppCore& core);
};

// The framework's groups, by name: app, event, image, menu, path, resources, tray, webview,
// window.
std::span<const GroupMaker> framework_groups();

// The group of that name, or null when there is none; the shell's services come first.
const Service* find_group(AppCore& core, std::string_view name);

}  // namespace kestrin::framework::core
