// The headless backend: windows, views and pages as records in memory, a main thread and its
// task queue that the test drives, keys, shortcuts and trust answers the test feeds, and timers
// on a clock the test moves. With it
// the shell's logic and the framework's core run together in unit tests, with the real
// framework's thread rule: on the main thread an operation acts at once, from any other thread
// it waits in the queue until run_pending().
//
// Every observable step is written to one log, in order:
//   "create quick", "load quick <address>", "show quick", "hide quick", "unminimize quick",
//   "focus quick", "move quick 750 40", "event quick <event> <payload JSON>" (a script that
//   reached the page's listeners), "post", "downloads lookup", "open <address>", "quit", "watch keys",
//   "trusted_with_prompt", "trusted", "start shortcuts", "grab <text>", "ungrab <code>",
//   "ungrab all", "devtools quick", "maximize quick", "unmaximize quick", and the menus' and
//   tray's steps (headless_menus.hpp).
// Threads: log and post from any thread; the rest on the test's main thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/backend/backend.hpp"
#include "framework/core/app_core.hpp"
#include "framework/api/key_monitor.hpp"
#include "framework/backends/headless/headless_keys.hpp"
#include "framework/backends/headless/headless_menus.hpp"

namespace kestrin::framework {

namespace headless {

struct Page {
  WindowPlan plan;
  std::optional<url::Url> address;
  bool visible = false;
  bool minimized = false;
  bool recovery_page = false;            // the shell's recovery page is shown instead of the site's
  std::vector<std::string> scripts;      // every script run in the view, in order
};

struct Headless;

// A window's side in memory: its page in the backend's `pages`, under its label.
struct HeadlessWindow final : BackendWindow {
  HeadlessWindow(Headless& owner, std::string name) : backend(owner), label(std::move(name)) {}
  Headless& backend;
  std::string label;

  void load(const url::Url& address) override;
  void first_show(const WindowPlan& plan) override;
  Result<void> show() override;
  Result<void> hide() override;
  Result<void> unminimize() override;
  Result<void> set_focus() override;
  Result<void> set_position(double x, double y) override;
  bool is_visible() override;
  bool shows_recovery_page() override;
  void run_script(const std::string& script) override;
};

struct Headless final : Backend, DefaultHandlerOpener, StandardFolders, GroupQueries {
  // Set by the test.
  std::set<std::string> failing;  // "create <label>", "show", "hide", "unminimize", "focus",
                                  // "move", "monitor", "downloads", "popup": these report an error
  std::optional<Monitor> monitor = Monitor{0, 0, 1920, 1080, 1};
  std::filesystem::path downloads_path = "/home/pathologist/Downloads";
  paths::DirectoryBases directory_bases;
  std::string working_directory = "/";
  // The command groups' questions: the images decode_image knows (the data, its pixels; other
  // PNG or JPEG data does not decode), the theme in force. Files are read from the file system.
  std::map<std::vector<std::uint8_t>, Image> images;
  commands::ThemeFacts theme;
  // The real loop may run a post from its own thread at once; off by default (always queued).
  bool posts_run_at_once_on_main = false;
  std::thread::id main_thread = std::this_thread::get_id();

  // Read by the test (main thread).
  std::map<std::string, Page, std::less<>> pages;

  void record(std::string step);
  std::vector<std::string> take_log();
  // Runs the queued tasks, oldest first, those they queue included, then the idle tasks, until
  // nothing is left; answers how many ran. On the main thread.
  std::size_t run_pending();
  void wait_for_posted();  // until a task is queued (for tasks posted by other threads)

  bool quit_asked = false;

  // Backend. The loop runs the launch and what it queues, then ends with status 0.
  LoopEnd run_loop(std::function<void()> activate) override;
  void quit() override;
  Result<std::unique_ptr<BackendWindow>> create_window(const WindowPlan& plan) override;
  Result<std::optional<Monitor>> primary_monitor() override;
  bool on_main_thread() override;
  Result<void> post(std::function<void()> task) override;
  void when_idle(std::function<void()> task) override;
  DefaultHandlerOpener& opener() override { return *this; }
  StandardFolders& folders() override { return *this; }
  // The opener and the folders: "open <address>", "downloads lookup".
  Result<void> open(const std::string& address) override;
  Result<std::filesystem::path> downloads() override;
  paths::DirectoryBases bases() override { return directory_bases; }
  std::string current_directory() override { return working_directory; }

  // The command groups' questions, answered from `pages` and `monitor`: a window's inner and
  // outer rectangles are both its plan's (no frame in memory), at the monitor's scale; its view
  // sits at the window's top-left; there is no pointer.
  GroupQueries& group_queries() override { return *this; }
  std::string web_engine_version() override { return "0.0.0"; }
  Result<Image> decode_image(std::span<const std::uint8_t> bytes) override;
  Result<std::vector<std::uint8_t>> read_file(const std::string& path) override;
  std::unique_ptr<commands::WindowQueries> window(const AppHandle& app, const std::string& label) override;
  std::unique_ptr<commands::WebViewQueries> webview(const AppHandle& app, const std::string& label) override;

  // Menus and tray icons (headless_menus.hpp): what was asked, in the log.
  Menus menu_host{*this};
  Tray tray_host{*this};
  MenuHost& menus() override { return menu_host; }
  Conventions key_conventions;
  const KeyConventions& conventions() override { return key_conventions; }
  TrayHost& tray() override { return tray_host; }

  // Keys and timers (headless_keys.hpp). advance moves the clock by `by`, running every timer
  // due by then, each at its own time, earliest first; on the main thread.
  Keys keys{*this};
  Shortcuts shortcuts{*this};
  Clock clock;
  void advance(std::chrono::milliseconds by);
  KeySource& key_source() override { return keys; }
  ShortcutGrabs& shortcut_grabs() override { return shortcuts; }
  TimerId post_after(std::chrono::milliseconds delay, std::function<void()> task) override;
  void cancel_timer(TimerId timer) override;

  // Internal: shared with the key source.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> log;
  std::deque<std::function<void()>> tasks;
  std::deque<std::function<void()>> idle;
};

// An application on a new headless backend; the calling thread is its main thread. The bridge
// key is "key".
AppHandle make_app(Builder builder = {});
Headless& backend_of(const AppHandle& app);

// Ends the application's test life: what the shell registered and the backend holds (hooks,
// handlers, queued tasks, windows) is dropped. They hold handles to the application, which the
// real shell keeps for the whole process; a test that ends without this leaks its application.
void close(const AppHandle& app);

// An application made by make_app and closed when it goes.
struct ScopedApp {
  AppHandle app;
  explicit ScopedApp(Builder builder = {}) : app(make_app(std::move(builder))) {}
  ~ScopedApp() { close(app); }
  ScopedApp(const ScopedApp&) = delete;
  ScopedApp& operator=(const ScopedApp&) = delete;
};

// The page of `label` listens for `event` (as its bridge script would register it), optionally
// only for events sent to `target`.
void listen(const AppHandle& app, const std::string& label, const std::string& event,
            std::optional<std::string> target = std::nullopt);

// A page call posted by the view `label` (its current address is the caller's), settled by the
// core: the answer text, or none when the call was dropped.
std::optional<std::string> page_call(const AppHandle& app, const std::string& label, std::string_view posted);

}  // namespace headless
}  // namespace kestrin::framework
