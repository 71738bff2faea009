// The global-shortcut service's page commands (register, register_all, unregister,
// unregister_all, is_registered) over the shortcut grabs of the calling application's backend:
// accelerator texts become hotkeys here, and the backend only grabs and releases them.
// Threads: main thread, where page commands and the grabs' sink run.
#pragma once

#include <functional>

#include "framework/api/app.hpp"
#include "framework/api/global_shortcut.hpp"
#include "framework/core/backend/key_source.hpp"
#include "framework/core/menus/accelerator.hpp"

namespace kestrin::framework::commands {

// `grabs_of` finds the grabs of the application a call comes from, `conventions_of` how its
// platform reads accelerator texts; every press and release of a registered shortcut reaches
// `handler`, with the application's handle.
using GrabsOf = std::function<ShortcutGrabs&(const AppHandle&)>;
using ConventionsOf = std::function<const KeyConventions&(const AppHandle&)>;
Service shortcut_service(GrabsOf grabs_of, ConventionsOf conventions_of, ShortcutHandler handler);

}  // namespace kestrin::framework::commands
