// The headless backend's answers to the command groups' questions, from its pages in memory.
#include <fstream>
#include <iterator>

#include "framework/backends/headless/headless.hpp"
#include "framework/core/commands/image_pixels.hpp"

namespace kestrin::framework::headless {
namespace {

using commands::MonitorFacts;
using commands::Point;
using commands::Size;
using commands::WindowFlag;

long long whole(double value) { return static_cast<long long>(value); }

class PageWindow final : public commands::WindowQueries {
 public:
  PageWindow(Headless& backend, const Context& context, std::string label)
      : backend_(backend), context_(context), label_(std::move(label)) {}

  Point inner_position() override { return outer_position(); }
  Size inner_size() override { return outer_size(); }
  Point outer_position() override {
    const WindowPlan& plan = page().plan;
    return {whole(plan.x.value_or(0) * scale()), whole(plan.y.value_or(0) * scale())};
  }
  Size outer_size() override {
    const WindowPlan& plan = page().plan;
    return {whole(plan.width * scale()), whole(plan.height * scale())};
  }
  std::optional<MonitorFacts> current_monitor() override { return primary_monitor(); }
  std::optional<MonitorFacts> primary_monitor() override {
    if (!backend_.monitor) return std::nullopt;
    const Monitor& monitor = *backend_.monitor;
    const double s = monitor.scale;
    MonitorFacts facts;
    facts.name = "headless";
    facts.position = {whole(monitor.x * s), whole(monitor.y * s)};
    facts.size = {whole(monitor.width * s), whole(monitor.height * s)};
    facts.scale = whole(s);
    facts.work_position = facts.position;
    facts.work_size = facts.size;
    return facts;
  }
  std::vector<MonitorFacts> monitors() override {
    std::vector<MonitorFacts> all;
    if (auto one = primary_monitor()) all.push_back(*one);
    return all;
  }
  std::optional<MonitorFacts> monitor_at(Point point) override {
    std::optional<MonitorFacts> one = primary_monitor();
    if (!one || point.x < one->position.x || point.y < one->position.y ||
        point.x - one->position.x >= one->size.width || point.y - one->position.y >= one->size.height)
      return std::nullopt;
    return one;
  }
  std::optional<Point> cursor_position() override { return std::nullopt; }
  commands::ThemeFacts theme() override { return backend_.theme; }
  std::string title() override { return page().plan.title; }
  long long scale_factor() override { return whole(scale()); }
  bool flag(WindowFlag which) override {
    const Page& shown = page();
    const WindowPlan& plan = shown.plan;
    const WindowDefinition* definition = commands::definition_of(context_, label_);
    const bool ordinary = plan.kind != WindowPlan::Kind::utility;
    switch (which) {
      case WindowFlag::always_on_top: return commands::always_on_top(definition, plan.always_on_top, false);
      case WindowFlag::closable: return plan.closable;
      case WindowFlag::decorated: return plan.decorations;
      case WindowFlag::enabled: return true;
      case WindowFlag::focused: return false;  // nothing has the keyboard in memory
      case WindowFlag::fullscreen: return plan.fullscreen;
      case WindowFlag::maximizable: return commands::maximizable(definition, ordinary, plan.resizable);
      case WindowFlag::maximized: return plan.maximized;
      case WindowFlag::minimizable: return commands::minimizable(definition, ordinary);
      case WindowFlag::minimized: return shown.minimized;
      case WindowFlag::resizable: return plan.resizable;
      case WindowFlag::visible: return shown.visible;
    }
    return false;
  }
  void set_maximized(bool maximized) override {
    backend_.record((maximized ? "maximize " : "unmaximize ") + label_);
    page().plan.maximized = maximized;
  }

 private:
  // The page outlives the command: the window's record holds it until the window is gone.
  Page& page() { return backend_.pages.find(label_)->second; }
  double scale() const { return backend_.monitor ? backend_.monitor->scale : 1; }

  Headless& backend_;
  const Context& context_;
  std::string label_;
};

class PageView final : public commands::WebViewQueries {
 public:
  PageView(Headless& backend, std::string label) : backend_(backend), label_(std::move(label)) {}
  Point position() override { return {0, 0}; }
  Size size() override {
    const WindowPlan& plan = backend_.pages.find(label_)->second.plan;
    const double scale = backend_.monitor ? backend_.monitor->scale : 1;
    return {whole(plan.width * scale), whole(plan.height * scale)};
  }
  void toggle_devtools() override { backend_.record("devtools " + label_); }

 private:
  Headless& backend_;
  std::string label_;
};

// The label names a window whose page is in memory.
bool has_page(Headless& backend, const AppHandle& app, const std::string& label) {
  auto entry = app.state->entries.find(label);
  return entry != app.state->entries.end() && entry->second.window && backend.pages.count(label);
}

}  // namespace

Result<Image> Headless::decode_image(std::span<const std::uint8_t> bytes) {
  if (!commands::image_format(bytes)) return fail("unsupported image format: expected PNG or JPEG");
  auto known = images.find(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  if (known == images.end()) return fail("cannot decode image: not an image the headless backend knows");
  return known->second;
}

Result<std::vector<std::uint8_t>> Headless::read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return fail("cannot open " + path);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return fail("cannot read " + path);
  return bytes;
}

std::unique_ptr<commands::WindowQueries> Headless::window(const AppHandle& app, const std::string& label) {
  if (!has_page(*this, app, label)) return nullptr;
  return std::make_unique<PageWindow>(*this, app.state->builder.context, label);
}

std::unique_ptr<commands::WebViewQueries> Headless::webview(const AppHandle& app, const std::string& label) {
  if (!has_page(*this, app, label)) return nullptr;
  return std::make_unique<PageView>(*this, label);
}

}  // namespace kestrin::framework::headless
