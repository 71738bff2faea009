#include "framework/core/commands/webview_commands.hpp"

#include <utility>

#include "framework/core/commands/target.hpp"

namespace kestrin::framework::commands {
namespace {

using Query = std::function<CommandResult(WebViewQueries&)>;

CommandFn on_view(const WebViewOperations& operations, Query query) {
  return [find = operations.find, query = std::move(query)](CommandCall& call) -> CommandResult {
    auto label = target_label(call.args, call.window_label);
    if (!label) return fail(label.error());
    std::unique_ptr<WebViewQueries> view = find(call.app, *label);
    if (!view) return fail(not_found("webview", *label));
    return query(*view);
  };
}

}  // namespace

Service webview_service(WebViewOperations operations) {
  Service group;
  group.name = "webview";
  // Each window holds exactly one view, labelled like the window.
  group.commands["get_all_webviews"] = [labels = operations.labels](CommandCall& call) -> CommandResult {
    nlohmann::json views = nlohmann::json::array();
    for (const std::string& label : labels(call.app)) views.push_back({{"label", label}, {"windowLabel", label}});
    return views;
  };
  group.commands["webview_position"] = on_view(operations, [](WebViewQueries& v) { return position_json(v.position()); });
  group.commands["webview_size"] = on_view(operations, [](WebViewQueries& v) { return size_json(v.size()); });
  group.commands["internal_toggle_devtools"] = on_view(operations, [](WebViewQueries& v) {
    v.toggle_devtools();
    return nlohmann::json(nullptr);
  });
  return group;
}

}  // namespace kestrin::framework::commands
