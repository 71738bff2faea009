// The renderer's set-up on GTK 4 (gtk4_renderer_setup.hpp).
#include "framework/backends/gtk/gtk4/gtk4_renderer_setup.hpp"

#include <X11/Xlib.h>

#include <optional>
#include <string>

#include "framework/backends/linux/glib_owners.hpp"
#include "framework/backends/linux/renderer_choice.hpp"

namespace kestrin::framework {
namespace {

constexpr const char* it_switch = "KESTRIN_RENDERER";
constexpr const char* gsk_renderer = "GSK_RENDERER";
constexpr const char* gdk_debug = "GDK_DEBUG";
// GDK 4.8's flag that skips its GL probe and every GL surface.
constexpr const char* gl_disable = "gl-disable";
// WebKit's own switch for what the views' settings already say (no compositing): with it WebKit
// does not ask GDK for GL either, and does not warn at every start that GL is off.
constexpr const char* webkit_compositing = "WEBKIT_DISABLE_COMPOSITING_MODE";

bool variables_set = false;
bool compositing_set = false;
std::optional<std::string> user_gdk_debug;

std::optional<std::string> variable(const char* name) {
  const char* value = g_getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

// One short connection of its own, closed before GTK opens the display: whether the server lets
// clients render directly. Mesa draws in software on a server without (Xvfb, Xvnc, xrdp's).
bool x_direct_rendering(const std::string& display) {
  Display* x = XOpenDisplay(display.empty() ? nullptr : display.c_str());
  // No display at all: GTK says so itself, and nothing is drawn either way.
  if (!x) return true;
  int opcode = 0, event = 0, error = 0;
  bool direct = XQueryExtension(x, "DRI3", &opcode, &event, &error) || XQueryExtension(x, "DRI2", &opcode, &event, &error);
  XCloseDisplay(x);
  return direct;
}

}  // namespace

void choose_renderer_before_gtk() {
  RendererInputs in{variable(it_switch), variable(gsk_renderer), variable("LIBGL_ALWAYS_SOFTWARE"),
                    variable("DISPLAY").value_or(""), render_nodes("/sys", "/dev")};
  if (in.it_switch && !in.it_switch->empty() && *in.it_switch != "gl" && *in.it_switch != "cairo")
    g_printerr("kestrin: %s=%s is neither gl nor cairo; chosen by the machine\n", it_switch, in.it_switch->c_str());
  RendererChoice choice = choose_renderer(in, [&] { return x_direct_rendering(in.display); });
  if (choice.leave_toolkit_alone || choice.draw == DrawWith::gl) return;
  user_gdk_debug = variable(gdk_debug);
  std::string flags = user_gdk_debug && !user_gdk_debug->empty() ? *user_gdk_debug + "," + gl_disable : gl_disable;
  variables_set = g_setenv(gsk_renderer, "cairo", TRUE) && g_setenv(gdk_debug, flags.c_str(), TRUE);
  if (!g_getenv(webkit_compositing)) compositing_set = g_setenv(webkit_compositing, "1", TRUE);
}

void restore_renderer_variables(GAppLaunchContext* launch) {
  if (compositing_set) g_app_launch_context_unsetenv(launch, webkit_compositing);
  if (!variables_set) return;
  g_app_launch_context_unsetenv(launch, gsk_renderer);
  if (user_gdk_debug) {
    g_app_launch_context_setenv(launch, gdk_debug, user_gdk_debug->c_str());
  } else {
    g_app_launch_context_unsetenv(launch, gdk_debug);
  }
}

}  // namespace kestrin::framework
