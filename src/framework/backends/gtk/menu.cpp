// The standard menu: on Linux a menu bar in the main window with the items the platform has.
#include "framework/backends/gtk/app_state.hpp"
#include "framework/backends/gtk/c_entry.hpp"
#include "framework/backends/gtk/desktop.hpp"
#include "framework/backends/gtk/handles.hpp"
#include "framework/backends/gtk/recovery.hpp"

#include <memory>

namespace kestrin::framework {
namespace {

struct MenuContext {
  AppHandle app;
  WindowRecord* record;
};

using Action = void (*)(MenuContext&);
using MenuContextPtr = std::shared_ptr<MenuContext>;

// What an item's handler holds: its action and the menu's context, which the last item to go
// deletes.
struct ItemLink {
  Action action;
  MenuContextPtr ctx;
};

GtkWidget* add_item(GtkWidget* menu, const char* text, Action action, const MenuContextPtr& ctx,
                    GtkAccelGroup* accel = nullptr, guint key = 0, GdkModifierType mods = GdkModifierType(0)) {
  GtkWidget* item = gtk_menu_item_new_with_mnemonic(text);
  gtk::connect_owned(item, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
                       auto& link = *static_cast<ItemLink*>(data);
                       gtk::guarded("a menu item", [&] { link.action(*link.ctx); });
                     }),
                     std::make_unique<ItemLink>(ItemLink{action, ctx}));
  if (accel && key) gtk_widget_add_accelerator(item, "activate", accel, key, mods, GTK_ACCEL_VISIBLE);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  return item;
}

void add_separator(GtkWidget* menu) { gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new()); }

GtkWidget* add_menu(GtkWidget* bar, const char* title) {
  GtkWidget* top = gtk_menu_item_new_with_mnemonic(title);
  GtkWidget* menu = gtk_menu_new();
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), menu);
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
  return menu;
}

void editing(MenuContext& ctx, const char* command) {
  webkit_web_view_execute_editing_command(ctx.record->web_view, command);
}

void close_window(MenuContext& ctx) { request_close(ctx.record->window); }

void about(MenuContext& ctx) {
  const Context& context = framework::context(ctx.app);
  GtkWidget* dialog = gtk_about_dialog_new();
  gtk_about_dialog_set_program_name(GTK_ABOUT_DIALOG(dialog), context.product_name.c_str());
  gtk_about_dialog_set_version(GTK_ABOUT_DIALOG(dialog), context.version.c_str());
  if (!context.package.description.empty())
    gtk_about_dialog_set_comments(GTK_ABOUT_DIALOG(dialog), context.package.description.c_str());
  if (gtk::ListPtr icons{gtk_window_get_icon_list(ctx.record->window)}) {
    gtk_about_dialog_set_logo(GTK_ABOUT_DIALOG(dialog), GDK_PIXBUF(icons->data));
  }
  gtk_window_set_transient_for(GTK_WINDOW(dialog), ctx.record->window);
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

}  // namespace

void install_standard_menu(const AppHandle& app, WindowRecord& record) {
  // Only the main window carries the menu bar; on macOS it is the system's.
  if (record.label != "main") return;
  // The items share it: it goes with the menu bar, which goes with the window.
  auto ctx = std::make_shared<MenuContext>(MenuContext{app, &record});
  auto accel_owner = gtk::adopt(gtk_accel_group_new());
  GtkAccelGroup* accel = accel_owner.get();
  gtk_window_add_accel_group(record.window, accel);  // the window keeps it
  GtkWidget* bar = gtk_menu_bar_new();

  GtkWidget* app_menu = add_menu(bar, framework::context(app).product_name.c_str());
  add_item(app_menu, "_About", about, ctx);
  add_separator(app_menu);
  add_item(app_menu, "_Hide", [](MenuContext& c) {
    for (auto& [label, other] : c.app.state->windows) gtk_widget_hide(GTK_WIDGET(other->window));
  }, ctx, accel, GDK_KEY_h, GDK_CONTROL_MASK);
  add_separator(app_menu);
  add_item(app_menu, "_Quit", [](MenuContext& c) { g_application_quit(G_APPLICATION(c.app.state->application.get())); },
           ctx, accel, GDK_KEY_q, GDK_CONTROL_MASK);

  GtkWidget* file = add_menu(bar, "_File");
  add_item(file, "_Close Window", close_window, ctx, accel, GDK_KEY_w, GDK_CONTROL_MASK);

  GtkWidget* edit = add_menu(bar, "_Edit");
  add_item(edit, "_Undo", [](MenuContext& c) { editing(c, WEBKIT_EDITING_COMMAND_UNDO); }, ctx);
  add_item(edit, "_Redo", [](MenuContext& c) { editing(c, WEBKIT_EDITING_COMMAND_REDO); }, ctx);
  add_separator(edit);
  add_item(edit, "Cu_t", [](MenuContext& c) { editing(c, WEBKIT_EDITING_COMMAND_CUT); }, ctx);
  add_item(edit, "_Copy", [](MenuContext& c) { editing(c, WEBKIT_EDITING_COMMAND_COPY); }, ctx);
  add_item(edit, "_Paste", [](MenuContext& c) { editing(c, WEBKIT_EDITING_COMMAND_PASTE); }, ctx);
  add_item(edit, "Select _All", [](MenuContext& c) { editing(c, WEBKIT_EDITING_COMMAND_SELECT_ALL); }, ctx);

  GtkWidget* view = add_menu(bar, "_View");
  GtkWidget* reload = add_item(view, "_Reload", [](MenuContext& c) { reload_page(c.record->web_view); }, ctx, accel,
                               GDK_KEY_r, GDK_CONTROL_MASK);
  gtk_widget_add_accelerator(reload, "activate", accel, GDK_KEY_F5, GdkModifierType(0), GTK_ACCEL_VISIBLE);
  add_item(view, "_Full Screen", [](MenuContext& c) {
    if (c.record->fullscreen) gtk_window_unfullscreen(c.record->window);
    else gtk_window_fullscreen(c.record->window);
  }, ctx, accel, GDK_KEY_F11, GdkModifierType(0));
  add_separator(view);
  // Browsers' zoom keys: Ctrl+= and Ctrl++ (Shift+= on most layouts), Ctrl+-, Ctrl+0, the keypad's.
  GtkWidget* zoom_in = add_item(view, "Zoom _In", [](MenuContext& c) { zoom_view(c.record->web_view, ZoomChange::in); },
                                ctx, accel, GDK_KEY_equal, GDK_CONTROL_MASK);
  GtkWidget* zoom_out = add_item(view, "Zoom _Out", [](MenuContext& c) { zoom_view(c.record->web_view, ZoomChange::out); },
                                 ctx, accel, GDK_KEY_minus, GDK_CONTROL_MASK);
  GtkWidget* actual_size = add_item(view, "_Actual Size",
                                    [](MenuContext& c) { zoom_view(c.record->web_view, ZoomChange::actual_size); },
                                    ctx, accel, GDK_KEY_0, GDK_CONTROL_MASK);
  for (auto [item, key] : {std::pair<GtkWidget*, guint>{zoom_in, GDK_KEY_plus}, {zoom_in, GDK_KEY_KP_Add}, {zoom_out, GDK_KEY_KP_Subtract},
                           {actual_size, GDK_KEY_KP_0}}) {
    gtk_widget_add_accelerator(item, "activate", accel, key, GDK_CONTROL_MASK, GtkAccelFlags(0));
  }

  GtkWidget* window = add_menu(bar, "_Window");
  add_item(window, "Mi_nimize", [](MenuContext& c) { gtk_window_iconify(c.record->window); }, ctx, accel, GDK_KEY_m,
           GDK_CONTROL_MASK);
  add_item(window, "_Maximize", [](MenuContext& c) {
    if (c.record->maximized) gtk_window_unmaximize(c.record->window);
    else gtk_window_maximize(c.record->window);
  }, ctx);
  add_separator(window);
  add_item(window, "_Close Window", close_window, ctx);

  add_menu(bar, "_Help");
  record.menu_bar = bar;
}

void request_close(GtkWindow* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  if (!gdk_window) return;
  gtk::EventPtr event(gdk_event_new(GDK_DELETE));
  event->any.window = GDK_WINDOW(g_object_ref(gdk_window));  // the event's own, freed with it
  event->any.send_event = TRUE;
  gtk_main_do_event(event.get());
}

}  // namespace kestrin::framework
