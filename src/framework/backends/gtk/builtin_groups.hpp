// What the framework's command groups ask of GTK (framework/core/backend/backend.hpp's GroupQueries): the
// web engine's version, images decoded with gdk-pixbuf, files read with GLib, and one window or
// web view by its label. The groups themselves are the core's (core/commands/group_registry.hpp).
#pragma once

#include <memory>
#include <string>

#include "framework/core/backend/backend.hpp"

namespace kestrin::framework {

struct GtkGroupQueries final : GroupQueries {
  std::string web_engine_version() override;
  Result<Image> decode_image(std::span<const std::uint8_t> bytes) override;
  Result<std::vector<std::uint8_t>> read_file(const std::string& path) override;
  std::unique_ptr<commands::WindowQueries> window(const AppHandle& app, const std::string& label) override;
  std::unique_ptr<commands::WebViewQueries> webview(const AppHandle& app, const std::string& label) override;
};

// One window's or web view's questions; defined one file per group.
std::unique_ptr<commands::WindowQueries> window_queries(const AppHandle& app, const std::string& label);
std::unique_ptr<commands::WebViewQueries> webview_queries(const AppHandle& app, const std::string& label);

}  // namespace kestrin::framework
