#include "framework/core/commands/shortcut_commands.hpp"

#include <memory>
#include <string>
#include <vector>

#include "framework/core/commands/args.hpp"
#include "framework/core/app_core.hpp"
#include "framework/core/menus/accelerator.hpp"

namespace kestrin::framework::commands {
namespace {

struct ShortcutService {
  GrabsOf grabs_of;
  ConventionsOf conventions_of;
  ShortcutHandler handler;
  // Weak: the application holds the service, and the service must not keep the application.
  std::weak_ptr<core::AppCore> app;
};

using ServicePtr = std::shared_ptr<ShortcutService>;

void remember_app(const ServicePtr& service, const CommandCall& call) {
  if (call.app.state) service->app = call.app.state;
}

// The calling application's grabs, started at the first registration.
Result<ShortcutGrabs*> started_grabs(const ServicePtr& service, const CommandCall& call) {
  ShortcutGrabs& grabs = service->grabs_of(call.app);
  std::weak_ptr<ShortcutService> weak = service;
  auto started = grabs.start([weak](const Hotkey& hotkey, ShortcutState state) {
    auto alive = weak.lock();
    if (!alive || !alive->handler) return;
    alive->handler(AppHandle{alive->app.lock()}, hotkey, ShortcutEvent{hotkey.id(), state});
  });
  if (!started) return fail(started.error());
  return &grabs;
}

Result<void> grab(ShortcutGrabs& grabs, const Hotkey& hotkey, const std::string& text) {
  if (grabs.is_grabbed(hotkey)) {
    return fail("shortcut " + text + " is already registered by this application");
  }
  return grabs.grab(hotkey, text);
}

CommandResult register_one(const ServicePtr& service, CommandCall& call) {
  remember_app(service, call);
  auto text = text_arg(call.args, "shortcut");
  if (!text) return fail(text.error());
  auto hotkey = parse_accelerator(*text, service->conventions_of(call.app));
  if (!hotkey) return fail(hotkey.error());
  auto grabs = started_grabs(service, call);
  if (!grabs) return fail(grabs.error());
  if (auto grabbed = grab(**grabs, *hotkey, *text); !grabbed) return fail(grabbed.error());
  return nlohmann::json(nullptr);
}

// All or nothing: a list that cannot be registered whole leaves the registrations as they were.
CommandResult register_all(const ServicePtr& service, CommandCall& call) {
  remember_app(service, call);
  auto texts = texts_arg(call.args, "shortcuts");
  if (!texts) return fail(texts.error());
  std::vector<Hotkey> hotkeys;
  for (const std::string& text : *texts) {
    auto hotkey = parse_accelerator(text, service->conventions_of(call.app));
    if (!hotkey) return fail(hotkey.error());
    hotkeys.push_back(std::move(hotkey).value());
  }
  auto grabs = started_grabs(service, call);
  if (!grabs) return fail(grabs.error());
  for (std::size_t i = 0; i < hotkeys.size(); ++i) {
    if (auto grabbed = grab(**grabs, hotkeys[i], (*texts)[i]); !grabbed) {
      for (std::size_t done = 0; done < i; ++done) (*grabs)->ungrab(hotkeys[done]);
      return fail(grabbed.error());
    }
  }
  return nlohmann::json(nullptr);
}

CommandResult unregister_one(const ServicePtr& service, CommandCall& call) {
  auto text = text_arg(call.args, "shortcut");
  if (!text) return fail(text.error());
  auto hotkey = parse_accelerator(*text, service->conventions_of(call.app));
  if (!hotkey) return fail(hotkey.error());
  service->grabs_of(call.app).ungrab(*hotkey);
  return nlohmann::json(nullptr);
}

CommandResult unregister_all(const ServicePtr& service, CommandCall& call) {
  service->grabs_of(call.app).ungrab_all();
  return nlohmann::json(nullptr);
}

CommandResult is_registered(const ServicePtr& service, CommandCall& call) {
  auto text = text_arg(call.args, "shortcut");
  if (!text) return fail(text.error());
  auto hotkey = parse_accelerator(*text, service->conventions_of(call.app));
  if (!hotkey) return fail(hotkey.error());
  return nlohmann::json(service->grabs_of(call.app).is_grabbed(*hotkey));
}

}  // namespace

Service shortcut_service(GrabsOf grabs_of, ConventionsOf conventions_of, ShortcutHandler handler) {
  auto service = std::make_shared<ShortcutService>();
  service->grabs_of = std::move(grabs_of);
  service->conventions_of = std::move(conventions_of);
  service->handler = std::move(handler);

  Service out;
  out.name = "global-shortcut";
  out.on_ready = [service](const AppHandle& app) { service->app = app.state; };
  auto command = [service](CommandResult (*fn)(const ServicePtr&, CommandCall&)) {
    return [service, fn](CommandCall& call) { return fn(service, call); };
  };
  out.commands["register"] = command(register_one);
  out.commands["register_all"] = command(register_all);
  out.commands["unregister"] = command(unregister_one);
  out.commands["unregister_all"] = command(unregister_all);
  out.commands["is_registered"] = command(is_registered);
  return out;
}

}  // namespace kestrin::framework::commands
