// What a backend gives the framework for keys: a key source that observes every key of the
// desktop, and system-wide shortcut grabs. Both are in the desktop's terms (key-down and
// flags-changed events with a modifier-flag word, framework/api/key_monitor.hpp; hotkeys), so
// that the portable core decides what goes where (core/keys/key_dispatch.hpp,
// commands/shortcut_commands.hpp) and a second source of the same events (a desktop's shortcut
// service that reports a bound key going down and up) can feed the same dispatch.
// Threads: main thread only; sinks are called there, from the main loop.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "base/result.hpp"
#include "framework/api/global_shortcut.hpp"
#include "framework/api/key_monitor.hpp"

namespace kestrin::framework {

// One key event as the source saw it, and where it went: to a window of the shell (its local
// monitors) or to another application (the global ones).
struct ObservedKey {
  KeyEvent event;
  bool own_window_focused = false;
};
using KeySink = std::function<void(const ObservedKey&)>;

struct KeySource {
  virtual ~KeySource() = default;
  // Starts observing every key, whichever window has the focus, for as long as the source
  // lives; each key reaches `sink`. The keys still reach their windows unchanged. Called once;
  // an error leaves the source as it was, so a later call may try again.
  virtual Result<void> start(KeySink sink) = 0;
  // The permission to observe other applications' keys: asked once with the system's prompt,
  // then silently. Where every client may observe keys (X11), both answer true.
  virtual bool trusted_with_prompt() = 0;
  virtual bool trusted() = 0;
};

using ShortcutSink = std::function<void(const Hotkey&, ShortcutState)>;

struct ShortcutGrabs {
  virtual ~ShortcutGrabs() = default;
  // Readies the grabs; every grabbed hotkey's press and release (auto-repeat dropped) then
  // reaches `sink`. A call once started changes nothing; an error leaves them unstarted.
  virtual Result<void> start(ShortcutSink sink) = 0;
  // Grabs the hotkey system-wide (started first). `text` is how the page wrote it, for the error
  // texts: taken by another application, or a key this keyboard lacks.
  virtual Result<void> grab(const Hotkey& hotkey, std::string_view text) = 0;
  // Releases the hotkey; nothing when it is not grabbed.
  virtual void ungrab(const Hotkey& hotkey) = 0;
  virtual void ungrab_all() = 0;
  virtual bool is_grabbed(const Hotkey& hotkey) const = 0;
};

}  // namespace kestrin::framework
