#include "shell/oauth_service.hpp"

#include "oauth/oauth.hpp"
#include "oauth/settings.hpp"

namespace kestrin {
namespace {

// The configuration holds no service settings, so the relay's built-in page applies.
std::optional<std::string> service_settings_response() { return std::nullopt; }

framework::CommandResult start(framework::CommandCall& call) {
  nlohmann::json config = call.args.contains("config") ? call.args["config"] : nlohmann::json();
  if (!config.is_null() && !config.is_object()) return fail("invalid args: config must be an object");
  framework::AppHandle app = call.app;
  oauth::EventSink sink = [app](const std::string& event, const std::string& payload) {
    (void)framework::emit(app, event, payload);
  };
  auto port = oauth::start(config, sink, service_settings_response());
  if (!port) return fail(port.error());
  return nlohmann::json(*port);
}

framework::CommandResult cancel(framework::CommandCall& call) {
  auto port = oauth::read_port(call.args.contains("port") ? call.args["port"] : nlohmann::json());
  if (!port) return fail(port.error());
  Result<void> done = oauth::cancel(*port);
  if (!done) return fail(done.error());
  return nlohmann::json(nullptr);
}

}  // namespace

framework::Service oauth_service() {
  framework::Service service;
  service.name = "oauth";
  service.commands["start"] = start;
  service.commands["cancel"] = cancel;
  return service;
}

}  // namespace kestrin
