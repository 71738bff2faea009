// plugin:webview|… on GTK: the questions about one web view that the command table
// (framework/core/commands/webview_commands.hpp) asks, answered from its widget and inspector.
#include "framework/core/commands/webview_commands.hpp"
#include "framework/backends/gtk/builtin_groups.hpp"
#include "framework/backends/gtk/groups/window_geometry.hpp"

namespace kestrin::framework {
namespace {

class GtkWebViewQueries final : public commands::WebViewQueries {
 public:
  explicit GtkWebViewQueries(WindowRecord& record) : record_(record) {}

  commands::Point position() override { return physical_offset(record_); }
  commands::Size size() override { return physical_view_size(record_); }
  void toggle_devtools() override {
    WebKitWebView* view = record_.web_view;
    // Without developer extras the view has no inspector to show.
    webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view), TRUE);
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
    // The inspector has its own view exactly while it is open.
    if (webkit_web_inspector_get_web_view(inspector)) webkit_web_inspector_close(inspector);
    else webkit_web_inspector_show(inspector);
  }

 private:
  WindowRecord& record_;
};

}  // namespace

std::unique_ptr<commands::WebViewQueries> webview_queries(const AppHandle& app, const std::string& label) {
  WindowRecord* record = find_record(app, label);
  if (!record) return nullptr;
  return std::make_unique<GtkWebViewQueries>(*record);
}

}  // namespace kestrin::framework
