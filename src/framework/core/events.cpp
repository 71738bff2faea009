// Events to pages: listeners registered through the event group (core/commands/event_commands.hpp). A page whose bridge script asks
// for its events gets them as data, the answer to its standing request: one JSON text with every
// event due since the last answer, in order. A page that has not asked gets one script per event,
// run in its view. Both on the main thread. A page whose window is being shown from hidden gets
// its events once the backend is idle, in the order they were sent.
#include <algorithm>
#include <utility>

#include "framework/core/app_core.hpp"
#include "framework/core/main_thread_check.hpp"

namespace kestrin::framework::core {
namespace {

// From this size on, an event goes to a page as a script even when the page asks for its events.
constexpr std::size_t big_delivery = 256 * 1024;

Result<void> deliver_anywhere(const AppHandle& app, std::string event, nlohmann::json payload,
                              std::optional<std::string> target) {
  if (!app.state) return fail("no application");
  if (app.state->backend->on_main_thread()) {
    deliver_event(*app.state, event, payload, target);
    return success();
  }
  return post(app, [app, event = std::move(event), payload = std::move(payload), target = std::move(target)] {
    deliver_event(*app.state, event, payload, target);
  });
}

}  // namespace

std::uint64_t add_listener(AppCore& core, std::string event, std::string webview_label,
                           std::optional<std::string> target, std::uint64_t handler) {
  KESTRIN_CORE_REQUIRE_MAIN_THREAD(core);
  EventListener listener{core.next_listener_id++, std::move(event), std::move(webview_label),
                         std::move(target), handler};
  core.listeners.push_back(listener);
  return listener.id;
}

void remove_listener(AppCore& core, std::uint64_t id, std::string_view webview_label) {
  std::erase_if(core.listeners, [&](const EventListener& l) { return l.id == id && l.webview_label == webview_label; });
}

void forget_listeners(AppCore& core, std::string_view webview_label) {
  std::erase_if(core.listeners, [&](const EventListener& l) { return l.webview_label == webview_label; });
  if (WindowEntry* entry = find_entry(core, webview_label)) {
    entry->asks_for_events = false;
    entry->due_events.clear();
    entry->answer_events = nullptr;
  }
}

namespace {

// Sends the events due to the page if its request waits and its window is not being shown.
void send_due_events(WindowEntry& entry) {
  if (entry.showing || !entry.answer_events || entry.due_events.empty()) return;
  std::string text;
  text.reserve(entry.due_events.size() + 2);
  text += '[';
  text += entry.due_events;
  text += ']';
  entry.due_events.clear();
  std::exchange(entry.answer_events, nullptr)(std::move(text));
}

}  // namespace

bool is_events_request(const AppCore& core, std::string_view posted) {
  constexpr std::string_view start = R"({"events":")", end = R"("})";
  return posted.size() == start.size() + core.bridge_key.size() + end.size() && posted.starts_with(start) &&
         posted.ends_with(end) && posted.substr(start.size(), core.bridge_key.size()) == core.bridge_key;
}

bool wait_for_events(AppCore& core, std::string_view label, std::function<void(std::string)> answer) {
  KESTRIN_CORE_REQUIRE_MAIN_THREAD(core);
  WindowEntry* entry = find_entry(core, label);
  if (!entry) return false;
  entry->asks_for_events = true;
  entry->answer_events = std::move(answer);
  send_due_events(*entry);
  return true;
}

void deliver_event(AppCore& core, std::string_view event, const nlohmann::json& payload,
                   std::optional<std::string_view> target) {
  KESTRIN_CORE_REQUIRE_MAIN_THREAD(core);
  // The listeners that the event reaches, by the page they live in, in the order they listened:
  // each page gets one script, and the payload is written out once for all of them.
  std::vector<std::pair<std::string_view, std::string>> pages;  // label, "[handler,id],..."
  for (const EventListener& listener : core.listeners) {
    if (listener.event != event) continue;
    if (target) {
      // Sent to one label: the pages of that window, and listeners that asked for that label.
      bool reaches = listener.target ? *listener.target == *target : listener.webview_label == *target;
      if (!reaches) continue;
    } else if (listener.target) {
      continue;
    }
    auto page = std::find_if(pages.begin(), pages.end(),
                             [&](const auto& p) { return p.first == listener.webview_label; });
    if (page == pages.end()) page = pages.insert(pages.end(), {listener.webview_label, std::string()});
    if (!page->second.empty()) page->second += ',';
    page->second += "[" + std::to_string(listener.handler) + "," + std::to_string(listener.id) + "]";
  }
  if (pages.empty()) return;
  const auto replace = nlohmann::json::error_handler_t::replace;
  // "<event>,<payload>,[": what a delivery's data and a script's arguments both start with.
  const std::string head = nlohmann::json(event).dump(-1, ' ', false, replace) + "," +
                           payload.dump(-1, ' ', false, replace) + ",[";
  static constexpr std::string_view script_head =
      "window.__KESTRIN_INTERNALS__&&window.__KESTRIN_INTERNALS__.runCallbacks(";
  for (const auto& [label, callbacks] : pages) {
    WindowEntry* entry = find_entry(core, label);
    if (!entry) continue;
    // A text this big crosses faster as a script than as a value (copied into the shell's script
    // engine, then serialized), and too few such events come to pile up code in the page. It
    // goes as a script only when nothing sent before it still waits, which keeps the order.
    const bool big = head.size() + callbacks.size() >= big_delivery;
    if (entry->asks_for_events && !(big && entry->due_events.empty() && !entry->showing)) {
      std::string& due = entry->due_events;  // grows geometrically while the page is busy
      if (!due.empty()) due += ',';
      due += '[';
      due += head;
      due += callbacks;
      due += "]]";
      send_due_events(*entry);
      continue;
    }
    std::string script;
    script.reserve(script_head.size() + head.size() + callbacks.size() + 2);
    script += script_head;
    script += head;
    script += callbacks;
    script += "])";
    if (entry->showing) entry->held_scripts.push_back(std::move(script));
    else if (entry->window) entry->window->run_script(script);
  }
}

void hold_scripts_until_shown(const AppHandle& app, WindowEntry& entry) {
  // The web view passes its new visibility to the page on a later turn of the loop; events sent
  // meanwhile would reach a page that still counts itself hidden (timers throttled, no
  // animation frames). They wait until the loop has nothing more urgent to do.
  entry.showing = true;
  app.state->backend->when_idle([app, label = entry.label] { release_held_scripts(*app.state, label); });
}

void release_held_scripts(AppCore& core, std::string_view label) {
  WindowEntry* entry = find_entry(core, label);
  if (!entry) return;
  entry->showing = false;
  std::vector<std::string> scripts = std::exchange(entry->held_scripts, {});
  const std::string name = entry->label;  // a script's effects may end the record
  for (const std::string& script : scripts) {
    entry = find_entry(core, name);
    if (!entry) break;
    if (entry->window) entry->window->run_script(script);
  }
  // Scripts held from before the page asked for its events came first.
  if ((entry = find_entry(core, name))) send_due_events(*entry);
}


}  // namespace kestrin::framework::core

namespace kestrin::framework {

Result<void> emit_to(const AppHandle& app, std::string_view target, std::string_view event,
                     const nlohmann::json& payload) {
  return core::deliver_anywhere(app, std::string(event), payload, std::string(target));
}

Result<void> emit(const AppHandle& app, std::string_view event, const nlohmann::json& payload) {
  return core::deliver_anywhere(app, std::string(event), payload, std::nullopt);
}

}  // namespace kestrin::framework
