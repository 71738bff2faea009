// The Wayland path of the Fn-role key and the global shortcuts: in a Wayland session the
// backend's key source and shortcut grabs are the X11 ones with the desktop portal's session
// (portal/portal_shortcuts.hpp) beside them. The portal binds the Fn role and every grabbed
// hotkey, and its presses and releases reach the same sinks as the X11 keys; the X11 path stays
// as it is, for the keys XWayland still sees while a Kestrin window has the focus.
// Threads: main thread only.
#pragma once

#include <chrono>
#include <memory>

#include "framework/core/backend/key_source.hpp"

namespace kestrin::framework::gtk {

struct PortalKeys;

// The session shared by the key source and the grabs, or null outside a Wayland session (then
// the portal hears nothing from this process). `wait`: how long each call and answer is waited
// for, zero for the portal client's own waits.
std::shared_ptr<PortalKeys> make_portal_keys(std::chrono::milliseconds wait);

// `x11` with the portal's Fn role beside it (`portal` null: `x11` itself).
std::unique_ptr<KeySource> with_portal(std::unique_ptr<KeySource> x11, std::shared_ptr<PortalKeys> portal);
// `x11` with every grabbed hotkey bound through the portal as well. While the portal delivers a
// hotkey, the X11 grab's copy of it is left out, or a press inside Kestrin's windows would arrive
// twice.
std::unique_ptr<ShortcutGrabs> with_portal(std::unique_ptr<ShortcutGrabs> x11,
                                           std::shared_ptr<PortalKeys> portal);

}  // namespace kestrin::framework::gtk
