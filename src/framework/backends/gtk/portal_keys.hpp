// The Wayland path of the Fn-role key and the global shortcuts: the application's one portal
// session (portal/portal_shortcuts.hpp), made on first use in a Wayland session only, carrying
// the Fn role and every shortcut the pages registered. Its presses and releases reach the key
// monitors and the shortcut service as the X11 watch's and grabs' do; the X11 path stays as it
// is, for the keys XWayland still sees while a Kestrin window has the focus.
// Threads: main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/api/app.hpp"
#include "framework/api/global_shortcut.hpp"

namespace kestrin::framework {

struct PortalKeys;

// The application's portal session, or null: an X11 session, or no application (the key probe).
PortalKeys* portal_keys(const AppHandle& app);

// Binds the Fn role; `edge` gets its presses (true) and releases. Once: later calls change nothing.
void portal_watch_fn(PortalKeys& keys, std::function<void(bool pressed)> edge);

// The pages' shortcuts to bind (hotkey and the text the page wrote), replacing the set before;
// `edge` gets their presses and releases.
void portal_set_shortcuts(PortalKeys& keys, const std::vector<std::pair<Hotkey, std::string>>& shortcuts,
                          std::function<void(const Hotkey&, bool pressed)> edge);

// Whether the portal delivers this hotkey: then the X11 grab's copy of it (seen while a Kestrin
// window has the focus) is left out, or a press would arrive twice.
bool portal_delivers(const PortalKeys* keys, const Hotkey& hotkey);

}  // namespace kestrin::framework
