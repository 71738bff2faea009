// plugin:webview|…: the web views (one per window, labelled like it). The optional arg `label`
// names the web view, else the caller's own.
//   get_all_webviews → [{label, windowLabel}]
//   webview_position → {x, y}, relative to its window; webview_size → {width, height}; physical
//   internal_toggle_devtools → null (shows or closes the inspector)
#include "framework/gtk/builtin_groups.hpp"
#include "framework/gtk/groups/window_geometry.hpp"

namespace kestrin::framework {
namespace {

CommandResult get_all_webviews(CommandCall& call) {
  nlohmann::json views = nlohmann::json::array();
  for (const auto& [label, record] : call.app.state->windows)
    views.push_back({{"label", label}, {"windowLabel", label}});
  return views;
}

CommandResult webview_position(CommandCall& call) {
  auto record = target_record(call, "webview");
  if (!record) return fail(record.error());
  GdkPoint offset = web_view_offset(**record);
  long long scale = scale_of(**record);
  return position_json(offset.x * scale, offset.y * scale);
}

CommandResult webview_size(CommandCall& call) {
  auto record = target_record(call, "webview");
  if (!record) return fail(record.error());
  GdkRectangle size = web_view_size(**record);
  long long scale = scale_of(**record);
  return size_json(size.width * scale, size.height * scale);
}

CommandResult toggle_devtools(CommandCall& call) {
  auto record = target_record(call, "webview");
  if (!record) return fail(record.error());
  WebKitWebView* view = (*record)->web_view;
  // Without developer extras the view has no inspector to show.
  webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view), TRUE);
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
  // The inspector has its own view exactly while it is open.
  if (webkit_web_inspector_get_web_view(inspector)) webkit_web_inspector_close(inspector);
  else webkit_web_inspector_show(inspector);
  return nlohmann::json(nullptr);
}

}  // namespace

Service webview_group() {
  Service group;
  group.name = "webview";
  group.commands["get_all_webviews"] = get_all_webviews;
  group.commands["webview_position"] = webview_position;
  group.commands["webview_size"] = webview_size;
  group.commands["internal_toggle_devtools"] = toggle_devtools;
  return group;
}

}  // namespace kestrin::framework
