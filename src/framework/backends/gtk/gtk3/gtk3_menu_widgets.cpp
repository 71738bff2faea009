#include "framework/backends/gtk/groups/menu_widgets.hpp"

#include <map>
#include <set>

#include "framework/backends/gtk/gtk_backend.hpp"
#include "framework/backends/linux/c_entry.hpp"
#include "framework/backends/gtk/desktop.hpp"
#include "framework/backends/gtk/groups/image_files.hpp"
#include "framework/backends/gtk/gobject.hpp"
#include "framework/backends/gtk/recovery.hpp"
#include "framework/core/menus/menu_actions.hpp"
#include "framework/core/menus/menu_model.hpp"

namespace kestrin::framework {
namespace {

// What an item's "activate" handler needs; freed with the handler.
struct ItemTarget {
  AppHandle app;
  std::uint64_t rid;
  std::string window;
  MenuTree tree;
};

// The site's menu bar of one window, shown in place of the standard one. Kept on the window's
// widget, so it goes with the window and no pointer to the bar outlives it.
struct SiteBar {
  std::uint64_t rid = 0;
  GtkWidget* bar = nullptr;             // owned by the window's box
  gtk::GObjectPtr<GtkAccelGroup> accel;  // the bar's accelerators, on the window while shown
};
constexpr const char* site_bar_key = "kestrin-site-bar";

SiteBar* site_bar_of(WindowRecord& record) {
  return static_cast<SiteBar*>(g_object_get_data(G_OBJECT(record.window), site_bar_key));
}

SiteBar& ensure_site_bar(WindowRecord& record) {
  if (SiteBar* site = site_bar_of(record)) return *site;
  return *gtk::attach_owned(record.window, site_bar_key, std::make_unique<SiteBar>());
}

void bring_standard_back(WindowRecord& record) { gtk_widget_show(record.menu_bar); }

GdkModifierType modifiers_of(const Accelerator& a) {
  int mods = 0;
  if (a.modifiers & modifier_control) mods |= GDK_CONTROL_MASK;
  if (a.modifiers & modifier_shift) mods |= GDK_SHIFT_MASK;
  if (a.modifiers & modifier_alt) mods |= GDK_MOD1_MASK;
  if (a.modifiers & modifier_super) mods |= GDK_SUPER_MASK;
  return GdkModifierType(mods);
}

// Binds the accelerator to the item: in `accel`, where the item is in a menu bar, or only shown
// by its label in a popup, whose keys work only while it is up.
void bind_accelerator(const AppHandle& app, GtkWidget* item, GtkWidget* label, GtkAccelGroup* accel,
                      const std::string& text, GtkAccelFlags flags) {
  auto parsed = read_accelerator(text, report::backend_of(app).conventions());
  guint key = parsed ? gdk_keyval_from_name(parsed->key.c_str()) : GDK_KEY_VoidSymbol;
  if (!parsed || key == GDK_KEY_VoidSymbol) return;
  if (accel) gtk_widget_add_accelerator(item, "activate", accel, key, modifiers_of(*parsed), flags);
  else if (flags & GTK_ACCEL_VISIBLE) gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, modifiers_of(*parsed));
}

// The text with its access key marked for GTK ("Cu_t"); other underscores are shown as written.
std::string with_access_key(const std::string& text, std::size_t at) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == at) out += '_';
    if (text[i] == '_') out += '_';
    out += text[i];
  }
  return out;
}

gtk::GObjectPtr<GdkPixbuf> pixbuf_of(const Image& image, int size) {
  auto full = framework::pixbuf_of(image);
  if (!full || (int(image.width) == size && int(image.height) == size)) return full;
  return gtk::adopt(gdk_pixbuf_scale_simple(full.get(), size, size, GDK_INTERP_BILINEAR));
}

GtkWidget* build_item(const AppHandle& app, MenuTree tree, const MenuNode& node, const std::string& window,
                      GtkAccelGroup* accel);

void fill(const AppHandle& app, MenuTree tree, GtkWidget* shell, const MenuNode& menu, const std::string& window,
          GtkAccelGroup* accel) {
  const MenuTable& menus = menu_table(app, tree);
  for (std::uint64_t child : menu.children)
    if (const MenuNode* c = find_node(menus, child))
      gtk_menu_shell_append(GTK_MENU_SHELL(shell), build_item(app, tree, *c, window, accel));
}

GtkWidget* build_item(const AppHandle& app, MenuTree tree, const MenuNode& node, const std::string& window,
                      GtkAccelGroup* accel) {
  if (node.kind == MenuKind::separator ||
      (node.kind == MenuKind::predefined && node.predefined == Predefined::separator))
    return gtk_separator_menu_item_new();
  GtkWidget* item = node.kind == MenuKind::check ? gtk_check_menu_item_new() : gtk_menu_item_new();
  // Before the handler is connected: setting the state activates the item.
  if (node.kind == MenuKind::check) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), node.checked);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  if (node.icon) {
    auto pixbuf = pixbuf_of(*node.icon, 16);
    if (pixbuf) gtk_box_pack_start(GTK_BOX(box), gtk_image_new_from_pixbuf(pixbuf.get()), FALSE, FALSE, 0);
  }
  // Texts are shown as written: an underscore is not a mnemonic.
  GtkWidget* label = gtk_accel_label_new(node.text.c_str());
  if (node.access_key) {
    gtk_label_set_text_with_mnemonic(GTK_LABEL(label), with_access_key(node.text, *node.access_key).c_str());
    gtk_label_set_mnemonic_widget(GTK_LABEL(label), item);
  }
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(label), item);
  gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(item), box);
  gtk_widget_set_sensitive(item, node.enabled);

  if (!node.accelerator.empty() && node.kind != MenuKind::submenu)
    bind_accelerator(app, item, label, accel, node.accelerator, GTK_ACCEL_VISIBLE);
  if (node.kind == MenuKind::predefined)
    for (const char* more : predefined_item(node.predefined).more_accelerators)
      bind_accelerator(app, item, label, accel, more, GtkAccelFlags(0));
  if (node.kind == MenuKind::submenu) {
    GtkWidget* submenu = gtk_menu_new();
    if (accel) gtk_menu_set_accel_group(GTK_MENU(submenu), accel);
    fill(app, tree, submenu, node, window, accel);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
  } else {
    gtk::connect_owned(item, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
                         auto* t = static_cast<ItemTarget*>(data);
                         gtk::guarded("a menu item", [&] { report::item_chosen(t->app, t->tree, t->rid, t->window); });
                       }),
                       std::make_unique<ItemTarget>(ItemTarget{app, node.rid, window, tree}));
  }
  gtk_widget_show_all(item);
  return item;
}

void drop_site_bar(WindowRecord& record, SiteBar& site) {
  if (site.accel) gtk_window_remove_accel_group(record.window, site.accel.get());
  if (site.bar) gtk_widget_destroy(site.bar);
  site = SiteBar{};
}

Result<void> show_site_bar(const AppHandle& app, WindowRecord& record, std::uint64_t rid) {
  const MenuNode* menu = find_node(menu_table(app, MenuTree::pages), rid);
  if (!menu) return fail("unknown menu resource id " + std::to_string(rid));
  SiteBar& site = ensure_site_bar(record);
  drop_site_bar(record, site);
  site.rid = rid;
  site.accel = gtk::adopt(gtk_accel_group_new());
  gtk_window_add_accel_group(record.window, site.accel.get());
  site.bar = gtk_menu_bar_new();
  fill(app, MenuTree::pages, site.bar, *menu, record.label, site.accel.get());
  GtkWidget* box = gtk_widget_get_parent(record.menu_bar);
  gtk_box_pack_start(GTK_BOX(box), site.bar, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(box), site.bar, 0);
  // A hidden bar's accelerators do not fire, so the standard menu's shortcuts go with it.
  gtk_widget_hide(record.menu_bar);
  gtk_widget_show_all(site.bar);
  return success();
}

}  // namespace

void show_about_dialog(const AppHandle& app, GtkWindow* parent) {
  const Context& context = framework::context(app);
  GtkWidget* dialog = gtk_about_dialog_new();
  gtk_about_dialog_set_program_name(GTK_ABOUT_DIALOG(dialog), context.product_name.c_str());
  gtk_about_dialog_set_version(GTK_ABOUT_DIALOG(dialog), context.version.c_str());
  if (!context.package.description.empty())
    gtk_about_dialog_set_comments(GTK_ABOUT_DIALOG(dialog), context.package.description.c_str());
  if (gtk::ListPtr icons{gtk_window_get_icon_list(parent)})
    gtk_about_dialog_set_logo(GTK_ABOUT_DIALOG(dialog), GDK_PIXBUF(icons->data));
  gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

void redraw_site_bars(const AppHandle& app, std::uint64_t root) {
  bool alive = find_node(menu_table(app, MenuTree::pages), root) != nullptr;
  for (WindowRecord* record : all_records(app)) {
    if (!record->alive()) continue;
    SiteBar* site = site_bar_of(*record);
    if (!site || site->rid != root) continue;
    if (alive) {
      (void)show_site_bar(app, *record, root);
    } else {
      drop_site_bar(*record, *site);
      bring_standard_back(*record);
    }
  }
}

void show_popup(const AppHandle& app, GtkWidget* menu, GdkWindow* over, GdkRectangle rect) {
  // Freed once closed, on a later turn: the chosen item activates after the menu deactivates.
  struct Closer {
    std::weak_ptr<core::AppCore> app;
  };
  gtk::connect_owned(menu, "deactivate", G_CALLBACK(+[](GtkMenuShell* self, gpointer data) {
                       auto held = static_cast<Closer*>(data)->app.lock();
                       if (!held) return;
                       // The task holds its own reference until it has run (or the loop ended).
                       gtk::backend_of(AppHandle{held}).when_idle([menu = gtk::GObjectPtr<GtkMenuShell>::ref(self)] {
                         gtk_widget_destroy(GTK_WIDGET(menu.get()));
                       });
                     }),
                     std::make_unique<Closer>(Closer{app.state}));
  // A page's call or a bus request is not an input event; the menu still needs a pointer and a
  // time to take its grab with.
  gtk::EventPtr event(gdk_event_new(GDK_BUTTON_PRESS));
  GdkEvent* trigger = event.get();
  trigger->button.window = GDK_WINDOW(g_object_ref(over));  // the event's own, freed with it
  trigger->button.time = GDK_CURRENT_TIME;
  trigger->button.button = 1;
  gdk_event_set_device(trigger, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(over))));
  gtk_menu_popup_at_rect(GTK_MENU(menu), over, &rect, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
}

GtkWidget* build_gtk_menu(const AppHandle& app, std::uint64_t rid, const std::string& window) {
  GtkWidget* menu = gtk_menu_new();
  if (const MenuNode* node = find_node(menu_table(app, MenuTree::pages), rid))
    fill(app, MenuTree::pages, menu, *node, window, nullptr);
  return menu;
}

GtkWidget* build_standard_menu_bar(const AppHandle& app, const std::string& window, GtkAccelGroup* accel) {
  GtkWidget* bar = gtk_menu_bar_new();
  if (const MenuNode* menu = find_node(menu_table(app, MenuTree::standard), standard_menu(app, window)))
    fill(app, MenuTree::standard, bar, *menu, window, accel);
  return bar;
}

Result<void> set_menu_bar(const AppHandle& app, const std::string& window, std::optional<std::uint64_t> rid) {
  WindowRecord* record = find_record(app, window);
  if (!record) return fail(report::no_window_text(window));
  if (!record->menu_bar) return fail("window " + window + " has no menu bar");
  if (rid) return show_site_bar(app, *record, *rid);
  if (SiteBar* site = site_bar_of(*record)) drop_site_bar(*record, *site);
  bring_standard_back(*record);
  return success();
}

Result<void> popup_menu(const AppHandle& app, std::uint64_t rid, const std::string& window,
                        std::optional<std::pair<double, double>> at) {
  WindowRecord* record = find_record(app, window);
  if (!record) return fail(report::no_window_text(window));
  GtkWidget* view = GTK_WIDGET(record->web_view);
  GdkWindow* gdk_window = gtk_widget_get_window(view);
  if (!gdk_window || !gtk_widget_get_mapped(view)) return fail("window " + window + " is not shown");
  GdkRectangle rect{0, 0, 1, 1};
  if (at) {
    rect.x = int((*at).first);
    rect.y = int((*at).second);
  } else {
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(gdk_window)));
    gdk_window_get_device_position(gdk_window, pointer, &rect.x, &rect.y, nullptr);
  }
  GtkWidget* menu = build_gtk_menu(app, rid, window);
  gtk_menu_attach_to_widget(GTK_MENU(menu), view, nullptr);
  show_popup(app, menu, gdk_window, rect);
  return success();
}

}  // namespace kestrin::framework
