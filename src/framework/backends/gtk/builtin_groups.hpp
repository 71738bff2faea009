// The framework's command groups that GTK draws itself (app, image, webview, window), reached
// as "plugin:<group>|<command>" once the access rules admit the call. The event, path, menu,
// tray and resources groups are the core's.
#pragma once

#include <vector>

#include "framework/api/app.hpp"
#include "framework/commands/image_resources.hpp"
#include "framework/core/app_core.hpp"

namespace kestrin::framework {

// The groups of one application, over its tables. Main thread.
std::vector<Service> builtin_groups(core::AppCore& core);

// Each group's commands; defined one file per group.
Service app_group();
Service image_group(ResourceTable& resources);
Service webview_group();
Service window_group();

}  // namespace kestrin::framework
