// The renderer's choice (renderer_choice.hpp).
#include "framework/backends/linux/renderer_choice.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <string_view>
#include <system_error>

namespace kestrin::framework {
namespace {

namespace fs = std::filesystem;

// Kernel drivers whose render nodes Mesa drives with the GPU itself.
constexpr std::array<std::string_view, 16> gpu_drivers{
    "i915", "xe", "amdgpu", "radeon", "nouveau", "vmwgfx", "msm", "panfrost",
    "panthor", "lima", "v3d", "vc4", "etnaviv", "asahi", "powervr", "tegra"};

// Render nodes without a GPU behind them: Mesa can only rasterise in software there.
constexpr std::array<std::string_view, 2> no_gpu_drivers{"vgem", "vkms"};

// virtio-gpu's first feature bit: the host renders GL for the guest (virgl).
constexpr std::size_t virgl_feature_bit = 0;

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::string first_line(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace

std::vector<RenderNode> render_nodes(const fs::path& sysfs, const fs::path& dev) {
  std::vector<RenderNode> nodes;
  std::error_code error;
  fs::directory_iterator entries(sysfs / "class" / "drm", error);
  if (error) return nodes;
  for (const fs::directory_entry& entry : entries) {
    std::string name = entry.path().filename().string();
    if (name.rfind("renderD", 0) != 0) continue;
    RenderNode node{name, "", "", false};
    fs::path device = entry.path() / "device";
    fs::path driver = fs::read_symlink(device / "driver", error);
    if (!error) node.driver = driver.filename().string();
    if (node.driver == "virtio_gpu") node.virtio_features = first_line(device / "features");
    fs::path dev_node = dev / "dri" / name;
    node.usable = ::access(dev_node.c_str(), R_OK | W_OK) == 0;
    nodes.push_back(std::move(node));
  }
  std::sort(nodes.begin(), nodes.end(), [](const RenderNode& a, const RenderNode& b) { return a.name < b.name; });
  return nodes;
}

bool remote_display(const std::string& display) {
  // ":0", ":0.0", "unix:0" and a socket path are this machine's; "host:0" (an ssh forward's
  // "localhost:10" too) reaches the server over TCP, where Mesa cannot render directly.
  if (display.empty() || display[0] == ':' || display[0] == '/') return false;
  auto colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  std::string host = display.substr(0, colon);
  return host != "unix";
}

std::optional<RendererChoice> choice_before_nodes(const RendererInputs& in) {
  if (in.it_switch) {
    if (*in.it_switch == "gl") return RendererChoice{DrawWith::gl, false, "KESTRIN_RENDERER=gl"};
    if (*in.it_switch == "cairo") return RendererChoice{DrawWith::cairo, false, "KESTRIN_RENDERER=cairo"};
    // Anything else is a mistake the run's log says; the machine's own state decides then.
  }
  if (in.gsk_renderer && !in.gsk_renderer->empty())
    return RendererChoice{DrawWith::gl, true, "GSK_RENDERER is set: GTK's own choice stands"};
  if (in.gl_software && *in.gl_software != "0" && !in.gl_software->empty())
    return RendererChoice{DrawWith::cairo, false, "LIBGL_ALWAYS_SOFTWARE is set: GL would be software"};
  if (remote_display(in.display))
    return RendererChoice{DrawWith::cairo, false, "the display is remote: GL would be software"};
  return std::nullopt;
}

FromNodes judge_nodes(const std::vector<RenderNode>& nodes, std::string& why) {
  bool unknown = false;
  std::string unknown_name;
  for (const RenderNode& node : nodes) {
    if (!node.usable || node.driver.empty() || listed(no_gpu_drivers, node.driver)) continue;
    if (listed(gpu_drivers, node.driver)) {
      why = node.name + " (" + node.driver + ") renders GL on a GPU";
      return FromNodes::hardware;
    }
    if (node.driver == "virtio_gpu") {
      if (node.virtio_features.size() > virgl_feature_bit && node.virtio_features[virgl_feature_bit] == '1') {
        why = node.name + " (virtio_gpu with virgl) renders GL on the host's GPU";
        return FromNodes::hardware;
      }
      continue;  // a virtual display without 3D
    }
    unknown = true;
    unknown_name = node.name + " (" + node.driver + ")";
  }
  if (unknown) {
    // A driver this list does not know is most likely a GPU of its own: GTK's default stands.
    why = unknown_name + ": a driver not known here, GTK's default";
    return FromNodes::unknown_driver;
  }
  why = nodes.empty() ? "no GPU render node: GL would be software" : "no render node with a GPU: GL would be software";
  return FromNodes::software;
}

}  // namespace kestrin::framework
