#include "framework/core/commands/group_registry.hpp"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/app_core.hpp"
#include "framework/core/commands/app_commands.hpp"
#include "framework/core/commands/event_commands.hpp"
#include "framework/core/commands/image_commands.hpp"
#include "framework/core/commands/menu_commands.hpp"
#include "framework/core/commands/path_commands.hpp"
#include "framework/core/commands/tray_commands.hpp"
#include "framework/core/commands/webview_commands.hpp"
#include "framework/core/commands/window_commands.hpp"
#include "framework/core/menus/menu_state.hpp"

namespace kestrin::framework::core {
namespace {

GroupQueries& queries_of(const AppHandle& app) { return app.state->backend->group_queries(); }

// Every window's label, in label order; each window's view has the same label.
std::vector<std::string> window_labels(const AppHandle& app) {
  std::vector<std::string> labels;
  for (const auto& [label, entry] : app.state->entries)
    if (entry.window) labels.push_back(label);
  return labels;
}

Service app_group(AppCore& core) {
  commands::AppOperations operations;
  operations.context = [](const AppHandle& app) -> const Context& { return framework::context(app); };
  GroupQueries* queries = &core.backend->group_queries();  // lives as long as the core
  operations.framework_version = [queries] { return queries->web_engine_version(); };
  operations.add_listener = [](const AppHandle& app, std::string event, const std::string& webview,
                               std::uint64_t handler) {
    return add_listener(*app.state, std::move(event), webview, std::nullopt, handler);
  };
  operations.remove_listener = [](const AppHandle& app, std::uint64_t id, const std::string& webview) {
    remove_listener(*app.state, id, webview);
  };
  return commands::app_service(std::move(operations));
}

Service event_group(AppCore&) { return commands::event_service(); }

Service image_group(AppCore& core) {
  GroupQueries* queries = &core.backend->group_queries();
  return commands::image_service(
      menu_state(core).resources,
      {[queries](std::span<const std::uint8_t> bytes) { return queries->decode_image(bytes); },
       [queries](const std::string& path) { return queries->read_file(path); }});
}

Service menu_group(AppCore& core) { return menu_service(menu_state(core).page_tables(), core.backend->menus()); }

Service path_group(AppCore& core) {
  StandardFolders& folders = core.backend->folders();
  commands::PathOperations operations;
  operations.bases = [&folders] { return folders.bases(); };
  operations.current_directory = [&folders] { return folders.current_directory(); };
  operations.identifier = [](const AppHandle& app) { return framework::context(app).identifier; };
  return commands::path_service(std::move(operations));
}

Service resources_group(AppCore& core) { return commands::resources_service(menu_state(core).resources); }

Service tray_group(AppCore& core) { return tray_service(menu_state(core).tray_tables(), core.backend->tray()); }

Service webview_group(AppCore&) {
  commands::WebViewOperations operations;
  operations.labels = window_labels;
  operations.find = [](const AppHandle& app, const std::string& label) { return queries_of(app).webview(app, label); };
  return commands::webview_service(std::move(operations));
}

Service window_group(AppCore&) {
  commands::WindowOperations operations;
  operations.labels = window_labels;
  operations.find = [](const AppHandle& app, const std::string& label) { return queries_of(app).window(app, label); };
  return commands::window_service(std::move(operations));
}

constexpr std::array<GroupMaker, 9> groups{{
    {"app", app_group},
    {"event", event_group},
    {"image", image_group},
    {"menu", menu_group},
    {"path", path_group},
    {"resources", resources_group},
    {"tray", tray_group},
    {"webview", webview_group},
    {"window", window_group},
}};

}  // namespace

std::span<const GroupMaker> framework_groups() { return groups; }

const Service* find_group(AppCore& core, std::string_view name) {
  for (const Service& service : core.builder.services)
    if (service.name == name) return &service;
  if (auto made = core.groups.find(name); made != core.groups.end()) return &made->second;
  for (const GroupMaker& maker : groups) {
    if (maker.name != name) continue;
    Service group = maker.make(core);
    return &core.groups.emplace(std::string(name), std::move(group)).first->second;
  }
  return nullptr;
}

}  // namespace kestrin::framework::core
