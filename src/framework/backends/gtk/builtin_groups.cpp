#include "framework/backends/gtk/builtin_groups.hpp"

#include "framework/backends/gtk/compat/gtk_compat.hpp"

#include "framework/backends/gtk/groups/image_files.hpp"

namespace kestrin::framework {

std::string GtkGroupQueries::web_engine_version() {
  return std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) + "." +
         std::to_string(webkit_get_micro_version());
}

Result<Image> GtkGroupQueries::decode_image(std::span<const std::uint8_t> bytes) {
  return framework::decode_image(bytes);
}

Result<std::vector<std::uint8_t>> GtkGroupQueries::read_file(const std::string& path) {
  return framework::read_file(path);
}

std::unique_ptr<commands::WindowQueries> GtkGroupQueries::window(const AppHandle& app, const std::string& label) {
  return window_queries(app, label);
}

std::unique_ptr<commands::WebViewQueries> GtkGroupQueries::webview(const AppHandle& app, const std::string& label) {
  return webview_queries(app, label);
}

}  // namespace kestrin::framework
