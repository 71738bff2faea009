// The generated application context: everything the build fixed about the application.
// Made by tools/gen_context.py from config/; nothing is read from disk at run time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/api/access_rules.hpp"
#include "base/result.hpp"

namespace kestrin::framework {

struct WindowDefinition {
  std::string label;
  bool create = true;
  std::string url = "index.html";
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<double> min_width, min_height, max_width, max_height, x, y;
  bool center = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool visible = true;
  bool focus = true;
  bool focusable = true;
  bool decorations = true;
  bool transparent = false;
  bool fullscreen = false;
  bool maximized = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool drag_drop_enabled = true;
  bool incognito = false;
  std::optional<bool> devtools;
};

enum class FrontendKind { url, folder, files, absent };

struct FrontendLocation {
  FrontendKind kind = FrontendKind::absent;
  std::string url;                  // the URL kind
  std::string folder;               // the folder kind
  std::vector<std::string> files;   // the files kind
};

struct SemanticVersion {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre;    // empty: no pre-release part
  std::string build;  // empty: no build metadata
};

struct PackageRecord {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct SecuritySettings {
  std::optional<std::string> csp;
  std::optional<std::string> dev_csp;
  std::vector<std::pair<std::string, std::string>> headers;
  bool freeze_prototype = false;
  bool asset_protocol_enabled = false;
  std::vector<std::string> asset_protocol_scope;
  std::string pattern = "brownfield";  // direct bridge, no isolating frame
  std::vector<std::string> capabilities;
};

struct Icon {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // 8-bit RGBA, rows top to bottom
};

struct Asset {
  std::string path;
  std::vector<std::uint8_t> bytes;
};

struct Context {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::optional<std::string> main_binary_name;
  PackageRecord package;
  std::vector<WindowDefinition> windows;
  FrontendLocation frontend;
  std::string dev_url;
  SecuritySettings security;
  bool with_global_page_api = false;
  Icon window_icon;
  std::vector<Asset> assets;  // empty: the shell carries no web content
  std::vector<std::string> bundle_icons;
  AccessRules rules;
};

// Defined by the generated source of each build variant; runs on the context thread.
Result<Context> make_context();

// A built-in asset by path; the shell's table is empty, so always none.
const Asset* find_asset(const Context& context, const std::string& path);

}  // namespace kestrin::framework
