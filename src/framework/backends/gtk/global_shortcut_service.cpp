// The global-shortcut service on X11: page commands register accelerator texts, each becomes a
// root-window key grab, and every press and release reaches the one handler on the main thread.
#include <memory>
#include <string>
#include <vector>

#include "framework/api/global_shortcut.hpp"
#include "framework/backends/gtk/x11/x11_keys.hpp"

namespace kestrin::framework {
namespace {

struct ShortcutService {
  ShortcutHandler handler;
  // Weak: the application holds the service, and the service must not keep the application.
  std::weak_ptr<AppState> app;
  x11::ShortcutGrabsPtr grabs;  // made at the first registration
};

using ServicePtr = std::shared_ptr<ShortcutService>;

Result<std::string> text_argument(const nlohmann::json& args, const char* name) {
  auto found = args.find(name);
  if (!args.is_object() || found == args.end() || !found->is_string()) {
    return fail(std::string("missing argument ") + name +
                ": an accelerator text such as \"Control+Shift+Space\"");
  }
  return found->get<std::string>();
}

Result<std::vector<std::string>> texts_argument(const nlohmann::json& args, const char* name) {
  auto found = args.find(name);
  if (!args.is_object() || found == args.end() || !found->is_array()) {
    return fail(std::string("missing argument ") + name +
                ": a list of accelerator texts such as [\"Control+Shift+Space\"]");
  }
  std::vector<std::string> texts;
  for (const auto& item : *found) {
    if (!item.is_string()) return fail(std::string("argument ") + name + " holds a non-text item");
    texts.push_back(item.get<std::string>());
  }
  return texts;
}

Result<x11::ShortcutGrabs*> grabs_of(const ServicePtr& service) {
  if (!service->grabs) {
    std::weak_ptr<ShortcutService> weak = service;
    auto grabs = x11::start_shortcut_grabs([weak](const Hotkey& hotkey, ShortcutState state) {
      auto alive = weak.lock();
      if (!alive || !alive->handler) return;
      alive->handler(AppHandle{alive->app.lock()}, hotkey, ShortcutEvent{hotkey.id(), state});
    });
    if (!grabs) return fail(grabs.error());
    service->grabs = std::move(grabs).value();
  }
  return service->grabs.get();
}

void remember_app(const ServicePtr& service, const CommandCall& call) {
  if (call.app.state) service->app = call.app.state;
}

CommandResult register_one(const ServicePtr& service, CommandCall& call) {
  remember_app(service, call);
  auto text = text_argument(call.args, "shortcut");
  if (!text) return fail(text.error());
  auto hotkey = parse_accelerator(*text);
  if (!hotkey) return fail(hotkey.error());
  auto grabs = grabs_of(service);
  if (!grabs) return fail(grabs.error());
  if (auto grabbed = x11::grab_shortcut(**grabs, *hotkey, *text); !grabbed) {
    return fail(grabbed.error());
  }
  return nlohmann::json(nullptr);
}

// All or nothing: a list that cannot be registered whole leaves the registrations as they were.
CommandResult register_all(const ServicePtr& service, CommandCall& call) {
  remember_app(service, call);
  auto texts = texts_argument(call.args, "shortcuts");
  if (!texts) return fail(texts.error());
  std::vector<Hotkey> hotkeys;
  for (const std::string& text : *texts) {
    auto hotkey = parse_accelerator(text);
    if (!hotkey) return fail(hotkey.error());
    hotkeys.push_back(std::move(hotkey).value());
  }
  auto grabs = grabs_of(service);
  if (!grabs) return fail(grabs.error());
  for (std::size_t i = 0; i < hotkeys.size(); ++i) {
    if (auto grabbed = x11::grab_shortcut(**grabs, hotkeys[i], (*texts)[i]); !grabbed) {
      for (std::size_t done = 0; done < i; ++done) x11::ungrab_shortcut(**grabs, hotkeys[done]);
      return fail(grabbed.error());
    }
  }
  return nlohmann::json(nullptr);
}

CommandResult unregister_one(const ServicePtr& service, CommandCall& call) {
  auto text = text_argument(call.args, "shortcut");
  if (!text) return fail(text.error());
  auto hotkey = parse_accelerator(*text);
  if (!hotkey) return fail(hotkey.error());
  if (service->grabs) x11::ungrab_shortcut(*service->grabs, *hotkey);
  return nlohmann::json(nullptr);
}

CommandResult unregister_all(const ServicePtr& service, CommandCall&) {
  if (service->grabs) x11::ungrab_all(*service->grabs);
  return nlohmann::json(nullptr);
}

CommandResult is_registered(const ServicePtr& service, CommandCall& call) {
  auto text = text_argument(call.args, "shortcut");
  if (!text) return fail(text.error());
  auto hotkey = parse_accelerator(*text);
  if (!hotkey) return fail(hotkey.error());
  return nlohmann::json(service->grabs && x11::is_grabbed(*service->grabs, *hotkey));
}

}  // namespace

Service global_shortcut_service(ShortcutHandler handler) {
  auto service = std::make_shared<ShortcutService>();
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

}  // namespace kestrin::framework
