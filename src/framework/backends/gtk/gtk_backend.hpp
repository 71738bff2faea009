// The framework's backend on Linux: GTK windows (GTK 3 or 4, picked at configure time), WebKitGTK
// views (4.1 or 6.0 with them), the GLib main loop. The
// backend object keeps the application's GTK objects (its GtkApplication, the run's web
// context, the task queue, the idle sources); each window's GTK side is a WindowRecord, the
// BackendWindow that the core's window entry owns.
// Threads: as core/backend/backend.hpp says; everything here but post on the main thread.
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/api/app.hpp"
#include "framework/core/backend/backend.hpp"
#include "framework/core/backend/backend_events.hpp"
#include "framework/backends/gtk/builtin_groups.hpp"
#include "framework/backends/linux/key_conventions.hpp"
#include "framework/backends/linux/end_signals.hpp"
#include "framework/backends/gtk/compat/gtk_compat.hpp"
#include "framework/backends/gtk/gobject.hpp"
#if KESTRIN_GTK4
#include "framework/backends/gtk/gtk4/gtk4_x11_surface.hpp"
#endif
#include "framework/backends/linux/task_queue.hpp"
#include "framework/backends/linux/timers.hpp"
#include "framework/backends/linux/tray/sni_tray.hpp"
#include "framework/backends/linux/x11/x11_panel_keeper.hpp"
#include "framework/core/backend/key_source.hpp"
#include "framework/core/backend/menu_host.hpp"

namespace kestrin::framework {

// A window's GTK side. It holds its own references to the window and its view while the
// widget lives; when the widget is destroyed the backend drops them (gone()) and reports the
// window to the core, which drops the record. Until then every operation on it fails cleanly
// or does nothing, and `window`, `web_view` and `menu_bar` are null.
struct WindowRecord final : BackendWindow {
  std::string label;
  gtk::GObjectPtr<GtkWindow> window_owner;  // our own references, dropped with the widget
  gtk::GObjectPtr<WebKitWebView> web_view_owner;
  GtkWindow* window = nullptr;   // window_owner.get()
  WebKitWebView* web_view = nullptr;  // web_view_owner.get()
  GtkWidget* menu_bar = nullptr;
  bool focusable = true;
  bool sticky = false;
  bool keep_above = false;
  bool minimized = false;
  bool fullscreen = false;
  bool maximized = false;
  // A window that never takes the focus is a panel: it asks for no attention and keeps its size
  // and place, whatever the window manager does (watched from its realization: GTK 3 through a
  // filter on its window, GTK 4 through the display's X events).
  std::optional<x11::PanelKeeper> panel;
#if KESTRIN_GTK4
  // What GTK 4 no longer says for the window, said through its X11 surface at every map.
  x11::SurfaceAttributes surface;
  // Where the window's frame goes when it next maps (logical): asked for, or where it was when
  // it was hidden, since GTK 4 forgets a window's place across an unmap.
  std::optional<std::pair<int, int>> position;
  // The display's X event handler that feeds `panel`: the display outlives the window.
  gtk::SignalConnection panel_events;
#endif

  bool alive() const { return window != nullptr; }
  // The widget is being destroyed: nothing of it is touched from here on.
  void gone();

  // BackendWindow (gtk3/gtk3_windows.cpp, gtk4/gtk4_windows.cpp)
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

namespace gtk {

// The desktop's default handler for addresses, through GIO (default_handler_opener.cpp).
struct GioOpener final : DefaultHandlerOpener {
  Result<void> open(const std::string& address) override;
};

// The standard folders as GLib names them, XDG on Linux (standard_folders.cpp).
struct XdgFolders final : StandardFolders {
  Result<std::filesystem::path> downloads() override;
  paths::DirectoryBases bases() override;
  std::string current_directory() override;
};

// Popups and menu bars as GTK menus (groups/menu_group.cpp). There is no application-wide menu
// here: set_as_app_menu replaces the main window's menu bar, and macOS's Help and Window menus
// are accepted and not drawn.
struct GtkMenus final : MenuHost {
  void follow(const AppHandle&) override {}
  void redraw(const AppHandle& app, std::uint64_t root) override;
  Result<void> popup(const AppHandle& app, std::uint64_t rid, const std::string& window,
                     std::optional<std::pair<double, double>> at) override;
  Result<void> set_app_menu(const AppHandle& app, std::optional<std::uint64_t> rid) override;
  Result<void> set_window_menu(const AppHandle& app, const std::string& window,
                               std::optional<std::uint64_t> rid) override;
  void set_help_menu(const AppHandle&, std::uint64_t) override {}
  void set_windows_menu(const AppHandle&, std::uint64_t) override {}
  void edit(const AppHandle& app, const std::string& window, EditCommand command) override;
  void close_window(const AppHandle& app, const std::string& window) override;
  void minimize(const AppHandle& app, const std::string& window) override;
  void toggle_maximized(const AppHandle& app, const std::string& window) override;
  void toggle_fullscreen(const AppHandle& app, const std::string& window) override;
  void reload(const AppHandle& app, const std::string& window) override;
  void zoom(const AppHandle& app, const std::string& window, ZoomChange change) override;
  void show_about(const AppHandle& app, const std::string& window) override;
};

// The tray host's toolkit part: menus popped up at the tray host's point, icons encoded for the
// exported menu, the menus set to follow the table (tray_toolkit.cpp). The exporter itself, over
// GIO, is backends/linux/tray.
TrayToolkit gtk_tray_toolkit();

struct PortalKeys;

struct GtkBackend final : Backend {
  explicit GtkBackend(BackendOptions options_, std::weak_ptr<core::AppCore> app)
      : options(std::move(options_)), self(std::move(app)) {}
  ~GtkBackend() override;

  BackendOptions options;
  std::weak_ptr<core::AppCore> self;  // the record that owns this backend, for signal handlers
  GObjectPtr<GtkApplication> application;
#if KESTRIN_GTK4
  // The run's web data (cookies, caches, the network process), made with the backend; the web
  // context on it is made by the first view, once the web processes' confinement is decided.
  GObjectPtr<WebKitNetworkSession> network_session;
  // The last print dialog WebKit made, kept alive after WebKit has destroyed it: WebKit destroys
  // it once more later, and that call must find a window (gtk4/gtk4_page_requests.cpp).
  GObjectPtr<GtkWindow> last_print_dialog;
#endif
  GObjectPtr<WebKitWebContext> web_context;
  TaskQueue tasks;  // post(): closed once the event loop has ended
  std::unique_ptr<EndSignals> end_signals;  // after `application`, which it borrows

  // Tasks waiting for the loop to be idle, with their sources: removed, never run, when the
  // loop ends or the backend goes.
  struct IdleTask {
    GtkBackend* owner = nullptr;
    guint source = 0;
    std::function<void()> task;
  };
  std::list<IdleTask> idle_tasks;
  void remove_idle_tasks();

  GioOpener gio_opener;
  XdgFolders xdg_folders;
  GtkMenus gtk_menus;
  LinuxKeyConventions key_conventions;
  SniTray sni_tray{gtk_tray_toolkit()};
  GtkGroupQueries queries;  // what the command groups ask of GTK

  AppHandle handle() const { return AppHandle{self.lock()}; }

  // gtk_backend.cpp
  LoopEnd run_loop(std::function<void()> activate) override;
  void quit() override;
  bool on_main_thread() override;
  Result<void> post(std::function<void()> task) override;
  void when_idle(std::function<void()> task) override;
  GroupQueries& group_queries() override;
  DefaultHandlerOpener& opener() override { return gio_opener; }
  StandardFolders& folders() override { return xdg_folders; }
  MenuHost& menus() override { return gtk_menus; }
  const KeyConventions& conventions() override { return key_conventions; }
  TrayHost& tray() override { return sni_tray; }

  // gtk3/gtk3_windows.cpp, gtk4/gtk4_windows.cpp
  Result<std::unique_ptr<BackendWindow>> create_window(const WindowPlan& plan) override;
  Result<std::optional<Monitor>> primary_monitor() override;

  // backend_keys.cpp: the X11 key source and shortcut grabs, made at their first use, and timers
  // on the main loop, removed with the backend.
  KeySource& key_source() override;
  ShortcutGrabs& shortcut_grabs() override;
  TimerId post_after(std::chrono::milliseconds delay, std::function<void()> task) override;
  void cancel_timer(TimerId timer) override;
  std::unique_ptr<KeySource> keys;
  std::unique_ptr<ShortcutGrabs> grabs;
  // The desktop portal's shortcut session (portal_keys.hpp), in Wayland sessions only.
  std::shared_ptr<PortalKeys> portal;
  bool portal_asked = false;
  Timers timers;
};

// The GTK backend of a GTK application.
GtkBackend& backend_of(const AppHandle& app);

}  // namespace gtk

// Internal helpers shared by the Linux implementation files.
// The GTK side of the window the core knows by `label`, or null (none, or not yet built).
WindowRecord* find_record(const AppHandle& app, std::string_view label);
// Every window's GTK side, in label order.
std::vector<WindowRecord*> all_records(const AppHandle& app);
void install_standard_menu(const AppHandle& app, WindowRecord& record);
// A close request, exactly as the title bar's close button sends it (gtk3/gtk3_menu.cpp,
// gtk4/gtk4_menu.cpp).
void request_close(GtkWindow* window);
void setup_web_view(const AppHandle& app, WindowRecord& record);
// Alerts, confirms, prompts and leave-page questions of the view's page (dialogs.cpp).
void handle_script_dialogs(const AppHandle& app, WebKitWebView* view, const std::string& label);
// The shell's gesture keys never reach the window's pages (gtk3/gtk3_own_window_keys.cpp,
// gtk4/gtk4_own_window_keys.cpp).
void keep_gesture_keys_from_pages(GtkWindow* window);
// Answers one page call (the message the bridge script posted); never throws.
void handle_page_message(const AppHandle& app, WindowRecord& record, JSCValue* message,
                         WebKitScriptMessageReply* reply);

}  // namespace kestrin::framework
