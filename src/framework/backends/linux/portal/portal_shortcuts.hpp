// Global shortcuts through the desktop portal (org.freedesktop.portal.GlobalShortcuts), for
// Wayland sessions: there XWayland hands keys to X clients only while one of them has the focus,
// so the X11 key watch and grabs miss every key pressed in another application.
//
// A Shortcuts object asks the portal, over the session bus, for one session and binds the set it
// is given; the desktop shows each shortcut's description and lets the user choose its trigger.
// The portal lets a session be bound once, so a changed set is bound on a fresh session. Every
// call is asynchronous: a portal that never answers delays nothing but its own shortcuts.
// Activated and Deactivated arrive as press and release of a shortcut's id. A session that goes
// away with an id still down (closed for a new set, or by the desktop) no longer reports its
// release, so that release is reported then, before another session can press it again.
// ShortcutsChanged tells only of new descriptions and triggers the user chose; the shell keys on
// ids and shows no triggers, so it is not listened to.
//
// Threads: the main thread (the GLib main context GDBus was first used on); sinks run there.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin::framework::portal {

// Whether this process runs in a Wayland session: WAYLAND_DISPLAY set, or XDG_SESSION_TYPE
// "wayland" (the shell still talks X through XWayland there).
bool wayland_session();

// A shortcut as the desktop shows it: a stable id (the portal remembers the user's choice under
// it), a description, and the trigger proposed to the user ("CTRL+SHIFT+space").
struct Shortcut {
  std::string id;
  std::string description;
  std::string preferred_trigger;
  bool operator==(const Shortcut&) const = default;
};

// The portal's trigger text for modifiers (modifier_* bits of accelerator.hpp) and an XKB key
// name ("space", "a", "Menu"): modifiers as CTRL, ALT, SHIFT, LOGO before the key, joined by '+'.
std::string trigger(std::uint32_t modifiers, std::string_view key_name);

struct Sinks {
  // A bound shortcut went down (pressed) or up; `timestamp` as the portal sent it, 0 for a
  // release of a session that went away.
  std::function<void(std::string_view id, bool pressed, std::uint64_t timestamp)> key;
  // One line for standard error, said at most once per Shortcuts: no portal, declined, failed.
  std::function<void(const std::string& line)> notice;
};

struct Shortcuts;
struct ShortcutsDeleter {
  void operator()(Shortcuts* shortcuts) const;  // closes the session, ends every subscription
};
using ShortcutsPtr = std::unique_ptr<Shortcuts, ShortcutsDeleter>;

// How long the portal is waited for. A method's reply should come at once; a Request's Response
// to CreateSession has nobody to wait for either, so both are bounded, after which the one line
// is said and nothing more is asked. BindShortcuts' Response waits on the user's choice in the
// desktop's dialog: after `answer` the line is said, but the answer is still taken when it comes.
struct Waits {
  std::chrono::milliseconds call{10'000};
  std::chrono::milliseconds answer{30'000};
};

// Starts asking the session bus's portal for its GlobalShortcuts version; nothing is bound until
// set_shortcuts gives a set.
ShortcutsPtr start(Sinks sinks, Waits waits = {});

// The set to bind. An unchanged set does nothing; a changed one is bound on a new session once
// the binding in flight has its answer. After the user declined, nothing is asked again.
void set_shortcuts(Shortcuts& shortcuts, std::vector<Shortcut> set);

// Whether the portal confirmed `id` in the current session's binding.
bool is_bound(const Shortcuts& shortcuts, std::string_view id);

}  // namespace kestrin::framework::portal
