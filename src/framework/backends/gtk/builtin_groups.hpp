// The framework's command groups on GTK (app, image, menu, resources, tray, webview,
// window), reached as "plugin:<group>|<command>" once the access rules admit the call. The event
// and path groups are the core's.
#pragma once

#include <string_view>

#include "framework/api/app.hpp"

namespace kestrin::framework {

// The group with that name, or null. Main thread.
const Service* find_builtin_group(std::string_view name);

// Each group's commands; defined one file per group.
Service app_group();
Service image_group();
Service resources_group();
Service menu_group();
Service tray_group();
Service webview_group();
Service window_group();

}  // namespace kestrin::framework
