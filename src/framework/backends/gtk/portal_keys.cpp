#include "framework/backends/gtk/portal_keys.hpp"

#include <X11/Xlib.h>

#include <cstdio>
#include <utility>

#include "framework/backends/gtk/app_state.hpp"
#include "framework/backends/gtk/portal/portal_shortcuts.hpp"
#include "framework/backends/gtk/x11/x11_keys.hpp"

namespace kestrin::framework {

struct PortalKeys {
  portal::ShortcutsPtr session;
  std::function<void(bool)> fn;
  std::function<void(const Hotkey&, bool)> shortcut;
  std::vector<std::pair<std::string, Hotkey>> bound;  // the pages' shortcuts by portal id
  std::vector<portal::Shortcut> fn_set;
  std::vector<portal::Shortcut> page_set;
};

namespace {

constexpr const char* fn_id = "quick-panel-fn-key";

// The portal remembers the user's trigger under the id, so the id names the hotkey itself.
std::string id_of(const Hotkey& hotkey) { return "shortcut-" + portal::trigger(hotkey.modifiers, hotkey.code); }

std::string key_name(unsigned long keysym) {
  const char* name = XKeysymToString(keysym);
  return name ? name : "";
}

void rebind(PortalKeys& keys) {
  std::vector<portal::Shortcut> set = keys.fn_set;
  set.insert(set.end(), keys.page_set.begin(), keys.page_set.end());
  portal::set_shortcuts(*keys.session, std::move(set));
}

void on_key(PortalKeys& keys, std::string_view id, bool pressed) {
  // The detector times holds itself, as for the X11 keys, so the portal's timestamp is not used.
  if (id == fn_id) {
    if (keys.fn) keys.fn(pressed);
    return;
  }
  for (const auto& [bound_id, hotkey] : keys.bound) {
    if (bound_id != id) continue;
    auto edge = keys.shortcut;  // the handler may change the set
    if (edge) edge(hotkey, pressed);
    return;
  }
}

}  // namespace

PortalKeys* portal_keys(const AppHandle& app) {
  if (!app.state || !portal::wayland_session()) return nullptr;
  AppState& state = *app.state;
  if (!state.portal_keys) {
    auto keys = std::make_shared<PortalKeys>();
    PortalKeys* raw = keys.get();
    // The session lives inside the record it calls into, so the record outlives every sink call.
    keys->session = portal::start(portal::Sinks{
        .key = [raw](std::string_view id, bool pressed, std::uint64_t) { on_key(*raw, id, pressed); },
        .notice =
            [](const std::string& line) {
              std::fprintf(stderr, "%s\n", line.c_str());
              std::fflush(stderr);
            },
    });
    state.portal_keys = std::move(keys);
  }
  return state.portal_keys.get();
}

void portal_watch_fn(PortalKeys& keys, std::function<void(bool)> edge) {
  if (keys.fn) return;
  keys.fn = std::move(edge);
  keys.fn_set = {portal::Shortcut{
      .id = fn_id,
      .description = "Kestrin quick panel: tap to show it, hold and release",
      .preferred_trigger = portal::trigger(0, key_name(x11::fn_keysym())),
  }};
  rebind(keys);
}

void portal_set_shortcuts(PortalKeys& keys, const std::vector<std::pair<Hotkey, std::string>>& shortcuts,
                          std::function<void(const Hotkey&, bool)> edge) {
  keys.shortcut = std::move(edge);
  keys.bound.clear();
  keys.page_set.clear();
  for (const auto& [hotkey, text] : shortcuts) {
    keys.bound.emplace_back(id_of(hotkey), hotkey);
    keys.page_set.push_back(portal::Shortcut{
        .id = id_of(hotkey),
        .description = "Kestrin shortcut " + text,
        .preferred_trigger = portal::trigger(hotkey.modifiers, key_name(x11::keysym_for_code(hotkey.code))),
    });
  }
  rebind(keys);
}

bool portal_delivers(const PortalKeys* keys, const Hotkey& hotkey) {
  return keys && portal::is_bound(*keys->session, id_of(hotkey));
}

}  // namespace kestrin::framework
