// How the GTK 4 build chooses to draw: the render nodes read from fixture sysfs trees (drivers as
// symlinks, a virtio device's feature bits, /dev nodes present or not), and the choice from them,
// the X server's answer and the environment, as a table of machines.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/backends/linux/renderer_choice.hpp"

namespace kestrin::framework {
namespace {

namespace fs = std::filesystem;

// A sysfs and /dev of its own, laid out as the kernel lays out DRM devices.
struct Machine {
  fs::path root;
  Machine() {
    char name[] = "/tmp/kestrin-renderer-XXXXXX";
    root = ::mkdtemp(name);
    fs::create_directories(sys() / "class" / "drm");
    fs::create_directories(dev() / "dri");
  }
  ~Machine() { fs::remove_all(root); }
  fs::path sys() const { return root / "sys"; }
  fs::path dev() const { return root / "dev"; }

  // A DRM device with its card and render node; `driver` empty: no driver bound.
  void add(const std::string& device, const std::string& node, const std::string& driver,
           const std::string& features = "", bool dev_node = true) {
    fs::path dir = sys() / "devices" / device;
    fs::create_directories(dir / "drm" / node);
    if (!driver.empty()) {
      fs::create_directories(sys() / "bus" / "drivers" / driver);
      fs::create_symlink(sys() / "bus" / "drivers" / driver, dir / "driver");
    }
    if (!features.empty()) std::ofstream(dir / "features") << features << "\n";
    fs::create_directory_symlink(dir, dir / "drm" / node / "device");
    fs::create_directory_symlink(dir / "drm" / node, sys() / "class" / "drm" / node);
    if (dev_node) std::ofstream(dev() / "dri" / node) << "";
  }
};

TEST(RendererChoice, RenderNodesAsSysfsDescribesThem) {
  Machine m;
  m.add("pci0000:00/0000:00:02.0", "renderD128", "i915");
  m.add("pci0000:00/0000:00:03.0/virtio0", "renderD129", "virtio_gpu", "1001000");
  m.add("platform/vgem", "renderD130", "vgem", "", false);
  m.add("platform/unbound", "renderD131", "");
  // A card node and a connector are no render nodes.
  fs::create_directories(m.sys() / "class" / "drm" / "card0");
  fs::create_directories(m.sys() / "class" / "drm" / "card0-HDMI-A-1");

  std::vector<RenderNode> nodes = render_nodes(m.sys(), m.dev());
  ASSERT_EQ(nodes.size(), 4u);
  const struct {
    const char* name;
    const char* driver;
    const char* features;
    bool usable;
  } expected[] = {{"renderD128", "i915", "", true},
                  {"renderD129", "virtio_gpu", "1001000", true},
                  {"renderD130", "vgem", "", false},
                  {"renderD131", "", "", true}};
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(nodes[i].name, expected[i].name);
    EXPECT_EQ(nodes[i].driver, expected[i].driver);
    EXPECT_EQ(nodes[i].virtio_features, expected[i].features);
    EXPECT_EQ(nodes[i].usable, expected[i].usable);
  }
}

TEST(RendererChoice, NoSysfsOrNoDrmFolderGivesNoNodes) {
  Machine m;
  EXPECT_TRUE(render_nodes(m.root / "missing", m.dev()).empty());
  fs::remove_all(m.sys() / "class");
  EXPECT_TRUE(render_nodes(m.sys(), m.dev()).empty());
}

RenderNode node(const char* name, const char* driver, const char* features = "", bool usable = true) {
  return RenderNode{name, driver, features, usable};
}

TEST(RendererChoice, TableOfMachines) {
  using O = std::optional<std::string>;
  const struct {
    const char* what;
    RendererInputs in;
    bool x_direct;         // what the X server answers, if asked
    DrawWith expected;
    bool x_asked;
    bool leave_alone;
  } cases[] = {
      {"no render node (a VM without a GPU, a container)", {O{}, O{}, O{}, ":0", {}}, true, DrawWith::cairo, false, false},
      {"an Intel GPU on a local X server", {O{}, O{}, O{}, ":0", {node("renderD128", "i915")}}, true, DrawWith::gl, true, false},
      {"a GPU, the X server without DRI3/DRI2 (Xvfb, Xvnc)", {O{}, O{}, O{}, ":0", {node("renderD128", "amdgpu")}}, false, DrawWith::cairo, true, false},
      {"vgem and vkms only", {O{}, O{}, O{}, ":1", {node("renderD128", "vgem"), node("renderD129", "vkms")}}, true, DrawWith::cairo, false, false},
      {"virtio-gpu without virgl", {O{}, O{}, O{}, ":0", {node("renderD128", "virtio_gpu", "0001")}}, true, DrawWith::cairo, false, false},
      {"virtio-gpu with virgl", {O{}, O{}, O{}, ":0", {node("renderD128", "virtio_gpu", "1001")}}, true, DrawWith::gl, true, false},
      {"virtio-gpu whose features cannot be read", {O{}, O{}, O{}, ":0", {node("renderD128", "virtio_gpu", "")}}, true, DrawWith::cairo, false, false},
      {"a GPU node this user may not open", {O{}, O{}, O{}, ":0", {node("renderD128", "nouveau", "", false)}}, true, DrawWith::cairo, false, false},
      {"a node with no driver bound", {O{}, O{}, O{}, ":0", {node("renderD128", "")}}, true, DrawWith::cairo, false, false},
      {"a driver not in the list: GTK's default, the X server asked", {O{}, O{}, O{}, ":0", {node("renderD128", "newgpu")}}, true, DrawWith::gl, true, false},
      {"a driver not in the list, X without direct rendering", {O{}, O{}, O{}, ":0", {node("renderD128", "newgpu")}}, false, DrawWith::cairo, true, false},
      {"vgem beside a real GPU", {O{}, O{}, O{}, ":0", {node("renderD128", "vgem"), node("renderD129", "i915")}}, true, DrawWith::gl, true, false},
      {"a remote display (ssh -X)", {O{}, O{}, O{}, "localhost:10.0", {node("renderD128", "i915")}}, true, DrawWith::cairo, false, false},
      {"a display named by its unix socket", {O{}, O{}, O{}, "unix:0", {node("renderD128", "i915")}}, true, DrawWith::gl, true, false},
      {"LIBGL_ALWAYS_SOFTWARE=1", {O{}, O{}, O{"1"}, ":0", {node("renderD128", "i915")}}, true, DrawWith::cairo, false, false},
      {"LIBGL_ALWAYS_SOFTWARE=0", {O{}, O{}, O{"0"}, ":0", {node("renderD128", "i915")}}, true, DrawWith::gl, true, false},
      {"KESTRIN_RENDERER=gl on a machine without a GPU", {O{"gl"}, O{}, O{}, ":0", {}}, false, DrawWith::gl, false, false},
      {"KESTRIN_RENDERER=cairo on a GPU", {O{"cairo"}, O{}, O{}, ":0", {node("renderD128", "i915")}}, true, DrawWith::cairo, false, false},
      {"KESTRIN_RENDERER=cairo beats GSK_RENDERER", {O{"cairo"}, O{"gl"}, O{}, ":0", {}}, true, DrawWith::cairo, false, false},
      {"KESTRIN_RENDERER with another value: the machine decides", {O{"vulkan"}, O{}, O{}, ":0", {}}, true, DrawWith::cairo, false, false},
      {"KESTRIN_RENDERER empty: the machine decides", {O{""}, O{}, O{}, ":0", {node("renderD128", "i915")}}, true, DrawWith::gl, true, false},
      {"GSK_RENDERER set: GTK's own choice stands", {O{}, O{"ngl"}, O{}, ":0", {}}, true, DrawWith::gl, false, true},
      {"GSK_RENDERER empty counts as unset", {O{}, O{""}, O{}, ":0", {}}, true, DrawWith::cairo, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int asked = 0;
    RendererChoice choice = choose_renderer(c.in, [&] {
      ++asked;
      return c.x_direct;
    });
    EXPECT_EQ(choice.draw, c.expected);
    EXPECT_EQ(asked, c.x_asked ? 1 : 0);
    EXPECT_EQ(choice.leave_toolkit_alone, c.leave_alone);
    EXPECT_FALSE(choice.why.empty());
  }
}

TEST(RendererChoice, RemoteDisplays) {
  const struct {
    const char* display;
    bool remote;
  } cases[] = {{"", false},           {":0", false},         {":0.0", false},         {"unix:0", false},
               {"/tmp/.X11-unix/X0", false}, {"localhost:10.0", true}, {"host.example:0", true}, {"[::1]:0", true},
               {"noscreen", false}};
  for (const auto& c : cases) EXPECT_EQ(remote_display(c.display), c.remote) << c.display;
}

}  // namespace
}  // namespace kestrin::framework
