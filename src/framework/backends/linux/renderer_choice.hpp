// Whether a GTK 4 shell draws its windows with GL or with cairo: GL through Mesa's software
// rasteriser (no GPU, a virtual desktop's X server, a remote display) costs seconds of CPU after
// each load and doubles the shell's private memory, for nothing a user sees. Pure logic over what
// the machine shows cheaply — its DRM render nodes in sysfs, the X server's direct-rendering
// extensions, the environment — without loading Mesa. Any thread; no display needed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kestrin::framework {

enum class DrawWith { gl, cairo };

// One DRM render node (/sys/class/drm/renderD*), as sysfs describes it.
struct RenderNode {
  std::string name;             // "renderD128"
  std::string driver;           // the kernel driver bound to its device ("i915"), "" if none
  std::string virtio_features;  // a virtio device's feature bits ("1010…", bit 0 first), else ""
  bool usable = false;          // its /dev/dri node exists and this user may open it
};

// The render nodes under `sysfs` (normally "/sys"), their /dev/dri nodes looked up under `dev`
// (normally "/dev"). Missing folders give none.
std::vector<RenderNode> render_nodes(const std::filesystem::path& sysfs, const std::filesystem::path& dev);

// What the choice is made from; the X server's answer is asked only when the nodes leave it open.
struct RendererInputs {
  std::optional<std::string> it_switch;      // KESTRIN_RENDERER: "gl" or "cairo"
  std::optional<std::string> gsk_renderer;   // GSK_RENDERER, GTK's own (a person who sets it means it)
  std::optional<std::string> gl_software;    // LIBGL_ALWAYS_SOFTWARE
  std::string display;                       // DISPLAY
  std::vector<RenderNode> nodes;
};

struct RendererChoice {
  DrawWith draw = DrawWith::gl;
  bool leave_toolkit_alone = false;  // GSK_RENDERER was set: nothing of GTK's is touched
  std::string why;                   // one line, for the run's log when asked
};

// The choice, with `x_direct_rendering` called (at most once) when only the X server can tell:
// it answers whether the server offers DRI3 or DRI2, without which Mesa draws in software.
template <typename AskX>
RendererChoice choose_renderer(const RendererInputs& in, AskX&& x_direct_rendering);

// The parts of the choice, for the template and the tests.
enum class FromNodes { software, hardware, unknown_driver };
FromNodes judge_nodes(const std::vector<RenderNode>& nodes, std::string& why);
bool remote_display(const std::string& display);
std::optional<RendererChoice> choice_before_nodes(const RendererInputs& in);

template <typename AskX>
RendererChoice choose_renderer(const RendererInputs& in, AskX&& x_direct_rendering) {
  if (auto early = choice_before_nodes(in)) return *early;
  std::string why;
  FromNodes nodes = judge_nodes(in.nodes, why);
  if (nodes == FromNodes::software) return {DrawWith::cairo, false, why};
  if (!x_direct_rendering())
    return {DrawWith::cairo, false, "the X server offers no direct rendering (no DRI3 or DRI2): GL would be software"};
  return {DrawWith::gl, false, why};
}

}  // namespace kestrin::framework
