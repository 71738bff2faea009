#include "framework/backends/gtk/portal_keys.hpp"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "framework/backends/linux/main_thread.hpp"
#include "framework/backends/linux/portal/portal_shortcuts.hpp"
#include "framework/backends/gtk/x11/x11_keys.hpp"

namespace kestrin::framework::gtk {

struct PortalKeys {
  portal::ShortcutsPtr session;
  KeySink fn;            // set once the key source starts
  ShortcutSink shortcut;  // set once the grabs start
  std::vector<std::pair<Hotkey, std::string>> grabbed;  // with the text the page wrote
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
  std::vector<portal::Shortcut> set;
  if (keys.fn) {
    set.push_back(portal::Shortcut{
        .id = fn_id,
        .description = "Kestrin quick panel: tap to show it, hold and release",
        .preferred_trigger = portal::trigger(0, key_name(x11::fn_keysym())),
    });
  }
  for (const auto& [hotkey, text] : keys.grabbed) {
    set.push_back(portal::Shortcut{
        .id = id_of(hotkey),
        .description = "Kestrin shortcut " + text,
        .preferred_trigger = portal::trigger(hotkey.modifiers, key_name(x11::keysym_for_code(hotkey.code))),
    });
  }
  portal::set_shortcuts(*keys.session, std::move(set));
}

void on_key(PortalKeys& keys, std::string_view id, bool pressed) {
  // The detector times holds itself, as for the X11 keys, so the portal's timestamp is not used.
  // The portal reports no modifiers: the press is the Fn flag alone.
  if (id == fn_id) {
    if (auto sink = keys.fn) {
      sink(ObservedKey{
          .event = KeyEvent{.type = event_flags_changed, .modifier_flags = pressed ? flag_function : 0},
          .own_window_focused = x11::own_window_focused(),
      });
    }
    return;
  }
  for (const auto& [hotkey, text] : keys.grabbed) {
    if (id_of(hotkey) != id) continue;
    auto sink = keys.shortcut;  // a copy: the sink may change the set
    const Hotkey found = hotkey;
    if (sink) sink(found, pressed ? ShortcutState::pressed : ShortcutState::released);
    return;
  }
}

bool delivers(const PortalKeys& keys, const Hotkey& hotkey) {
  return portal::is_bound(*keys.session, id_of(hotkey));
}

struct PortalKeySource final : KeySource {
  std::unique_ptr<KeySource> x11;
  std::shared_ptr<PortalKeys> portal;

  Result<void> start(KeySink sink) override {
    KESTRIN_REQUIRE_MAIN_THREAD();
    if (!portal->fn) {
      portal->fn = sink;
      rebind(*portal);
    }
    return x11->start(std::move(sink));
  }
  bool trusted_with_prompt() override { return x11->trusted_with_prompt(); }
  bool trusted() override { return x11->trusted(); }
};

struct PortalShortcutGrabs final : ShortcutGrabs {
  std::unique_ptr<ShortcutGrabs> x11;
  std::shared_ptr<PortalKeys> portal;

  Result<void> start(ShortcutSink sink) override {
    KESTRIN_REQUIRE_MAIN_THREAD();
    std::weak_ptr<PortalKeys> weak = portal;
    auto started = x11->start([weak, sink](const Hotkey& hotkey, ShortcutState state) {
      auto keys = weak.lock();
      if (keys && delivers(*keys, hotkey)) return;
      sink(hotkey, state);
    });
    if (started && !portal->shortcut) portal->shortcut = std::move(sink);
    return started;
  }
  Result<void> grab(const Hotkey& hotkey, std::string_view text) override {
    auto grabbed = x11->grab(hotkey, text);
    if (!grabbed) return grabbed;
    portal->grabbed.emplace_back(hotkey, std::string(text));
    rebind(*portal);
    return grabbed;
  }
  void ungrab(const Hotkey& hotkey) override {
    x11->ungrab(hotkey);
    const auto before = portal->grabbed.size();
    std::erase_if(portal->grabbed, [&](const auto& entry) { return entry.first == hotkey; });
    if (portal->grabbed.size() != before) rebind(*portal);
  }
  void ungrab_all() override {
    x11->ungrab_all();
    if (portal->grabbed.empty()) return;
    portal->grabbed.clear();
    rebind(*portal);
  }
  bool is_grabbed(const Hotkey& hotkey) const override { return x11->is_grabbed(hotkey); }
};

}  // namespace

std::shared_ptr<PortalKeys> make_portal_keys(std::chrono::milliseconds wait) {
  if (!portal::wayland_session()) return nullptr;
  portal::Waits waits;
  if (wait.count() > 0) waits = portal::Waits{.call = wait, .answer = wait};
  auto keys = std::make_shared<PortalKeys>();
  std::weak_ptr<PortalKeys> weak = keys;
  keys->session = portal::start(portal::Sinks{
      .key =
          [weak](std::string_view id, bool pressed, std::uint64_t) {
            if (auto alive = weak.lock()) on_key(*alive, id, pressed);
          },
      .notice =
          [](const std::string& line) {
            std::fprintf(stderr, "%s\n", line.c_str());
            std::fflush(stderr);
          },
  }, waits);
  return keys;
}

std::unique_ptr<KeySource> with_portal(std::unique_ptr<KeySource> x11, std::shared_ptr<PortalKeys> portal) {
  if (!portal) return x11;
  auto source = std::make_unique<PortalKeySource>();
  source->x11 = std::move(x11);
  source->portal = std::move(portal);
  return source;
}

std::unique_ptr<ShortcutGrabs> with_portal(std::unique_ptr<ShortcutGrabs> x11,
                                           std::shared_ptr<PortalKeys> portal) {
  if (!portal) return x11;
  auto grabs = std::make_unique<PortalShortcutGrabs>();
  grabs->x11 = std::move(x11);
  grabs->portal = std::move(portal);
  return grabs;
}

}  // namespace kestrin::framework::gtk
