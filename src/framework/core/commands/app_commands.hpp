// plugin:app|…: the application's identity and run-event listeners.
//   name, version, identifier → string (from the configuration); framework_version → string
//   bundle_type → null (a plain build is not a bundle); supports_multiple_windows → true
//   register_listener {event, handler} → listener id; remove_listener {id} → null
// Run events reach pages as events named "app://<event>"; a listener is an event listener of the
// calling web view. The command table, argument checks and answers are here; the platform keeps
// the listeners. No platform type. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "framework/api/app.hpp"

namespace kestrin::framework::commands {

struct AppOperations {
  std::function<const Context&(const AppHandle&)> context;
  std::function<std::string()> framework_version;  // the web engine's version, "major.minor.micro"
  // Adds a listener of `webview` for the event, answering its id.
  std::function<std::uint64_t(const AppHandle&, std::string event, const std::string& webview, std::uint64_t handler)>
      add_listener;
  // Removes the listener with that id if `webview` registered it.
  std::function<void(const AppHandle&, std::uint64_t id, const std::string& webview)> remove_listener;
};

Service app_service(AppOperations operations);

// register_listener {event, handler}: the event as pages receive it ("app://<event>") and the
// page's callback id.
struct ListenerRequest {
  std::string event;
  std::uint64_t handler = 0;
};
Result<ListenerRequest> read_register_listener(const nlohmann::json& args);
// remove_listener {id}
Result<std::uint64_t> read_remove_listener(const nlohmann::json& args);

}  // namespace kestrin::framework::commands
