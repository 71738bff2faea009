#include "framework/backends/gtk/groups/menu_widgets.hpp"

#include <gio/gio.h>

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

// What an item's action needs when it is activated; freed with the action's handler.
struct ItemTarget {
  AppHandle app;
  std::uint64_t rid;
  std::string window;
  MenuTree tree;
};

// Every drawn menu carries its items' actions in a group of its own under this prefix: on the
// bar for a menu bar, on the popover for a popup; the actions go with the widget.
constexpr const char* action_prefix = "kmenu";

// The standard bar's shortcuts live on its window; the bar points at them so that hiding the
// bar can silence them (a hidden GTK menu bar's keys do not fire).
constexpr const char* bar_keys_key = "kestrin-bar-keys";

// The site's menu bar of one window, shown in place of the standard one. Kept on the window's
// widget, so it goes with the window and no pointer to the bar outlives it.
struct SiteBar {
  std::uint64_t rid = 0;
  GtkWidget* bar = nullptr;             // owned by the window's box
  GtkEventController* keys = nullptr;   // the bar's shortcuts, owned by the window while shown
};
constexpr const char* site_bar_key = "kestrin-site-bar";

SiteBar* site_bar_of(WindowRecord& record) {
  return static_cast<SiteBar*>(g_object_get_data(G_OBJECT(record.window), site_bar_key));
}

SiteBar& ensure_site_bar(WindowRecord& record) {
  if (SiteBar* site = site_bar_of(record)) return *site;
  return *gtk::attach_owned(record.window, site_bar_key, std::make_unique<SiteBar>());
}

// Keys are taken before the page sees them, as a GTK window's accelerators are.
void set_keys_active(GtkEventController* keys, bool active) {
  if (keys) gtk_event_controller_set_propagation_phase(keys, active ? GTK_PHASE_CAPTURE : GTK_PHASE_NONE);
}

void show_standard_bar(WindowRecord& record, bool shown) {
  gtk_widget_set_visible(record.menu_bar, shown);
  set_keys_active(static_cast<GtkEventController*>(g_object_get_data(G_OBJECT(record.menu_bar), bar_keys_key)), shown);
}

void bring_standard_back(WindowRecord& record) { show_standard_bar(record, true); }

GdkModifierType modifiers_of(const Accelerator& a) {
  unsigned mods = 0;
  if (a.modifiers & modifier_control) mods |= GDK_CONTROL_MASK;
  if (a.modifiers & modifier_shift) mods |= GDK_SHIFT_MASK;
  if (a.modifiers & modifier_alt) mods |= GDK_ALT_MASK;
  if (a.modifiers & modifier_super) mods |= GDK_SUPER_MASK;
  return GdkModifierType(mods);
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

// The icon as PNG bytes: menu models carry icons serialised, and a bytes icon is one that
// serialises with its pixels.
gtk::GObjectPtr<GIcon> icon_of(const Image& image, int size) {
  auto pixbuf = pixbuf_of(image, size);
  gchar* buffer = nullptr;
  gsize length = 0;
  if (!pixbuf || !gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &length, "png", nullptr, nullptr)) return {};
  gtk::BytesPtr bytes(g_bytes_new_take(buffer, length));
  return gtk::adopt(g_bytes_icon_new(bytes.get()));
}


// What a menu is drawn with: its items' actions and, for a menu bar, the window's shortcuts
// that fire them (a popup only shows its items' keys).
struct Drawing {
  const AppHandle& app;
  MenuTree tree;
  const std::string& window;
  GSimpleActionGroup* actions;
  GtkShortcutController* keys;  // null for a popup
};

std::string action_name(std::uint64_t rid) { return "i" + std::to_string(rid); }

gboolean on_shortcut(GtkWidget*, GVariant*, gpointer data) {
  return gtk::guarded("a menu shortcut", FALSE, [&]() -> gboolean {
    GAction* action = G_ACTION(data);
    // A disabled item's key does nothing here and goes on to the page.
    if (!g_action_get_enabled(action)) return FALSE;
    g_action_activate(action, nullptr);
    return TRUE;
  });
}

// Binds the accelerator to the item's action where the menu has shortcuts, and answers its text
// as the menu shows it; empty when the text names no key.
std::string bind_accelerator(const Drawing& d, GSimpleAction* action, const std::string& text) {
  auto parsed = read_accelerator(text, report::backend_of(d.app).conventions());
  guint key = parsed ? gdk_keyval_from_name(parsed->key.c_str()) : GDK_KEY_VoidSymbol;
  if (!parsed || key == GDK_KEY_VoidSymbol) return {};
  const GdkModifierType mods = modifiers_of(*parsed);
  if (d.keys) {
    GtkShortcutAction* fire = gtk_callback_action_new(on_shortcut, g_object_ref(action), g_object_unref);
    gtk_shortcut_controller_add_shortcut(d.keys, gtk_shortcut_new(gtk_keyval_trigger_new(key, mods), fire));
  }
  gtk::CharsPtr shown(gtk_accelerator_name(key, mods));
  return shown ? std::string(shown.get()) : std::string();
}

bool is_separator(const MenuNode& node) {
  return node.kind == MenuKind::separator ||
         (node.kind == MenuKind::predefined && node.predefined == Predefined::separator);
}

void fill(const Drawing& d, GMenu* menu, const MenuNode& node);

gtk::GObjectPtr<GMenuItem> build_item(const Drawing& d, const MenuNode& node) {
  // Texts are shown as written: an underscore is not a mnemonic (the standard menu's access
  // keys are).
  const std::string label = with_access_key(node.text, node.access_key ? *node.access_key : std::string::npos);
  auto item = gtk::adopt(g_menu_item_new(label.c_str(), nullptr));
  if (node.icon)
    if (auto icon = icon_of(*node.icon, 16)) g_menu_item_set_icon(item.get(), icon.get());

  const std::string name = action_name(node.rid);
  if (node.kind == MenuKind::submenu) {
    auto submenu = gtk::adopt(g_menu_new());
    fill(d, submenu.get(), node);
    g_menu_item_set_submenu(item.get(), G_MENU_MODEL(submenu.get()));
    if (!node.enabled) {
      // A submenu is made insensitive through the action that tracks whether it is open.
      auto tracker = gtk::adopt(g_simple_action_new_stateful(name.c_str(), nullptr, g_variant_new_boolean(FALSE)));
      g_simple_action_set_enabled(tracker.get(), FALSE);
      g_action_map_add_action(G_ACTION_MAP(d.actions), G_ACTION(tracker.get()));
      g_menu_item_set_attribute(item.get(), "submenu-action", "s", (std::string(action_prefix) + "." + name).c_str());
    }
    return item;
  }

  auto action = gtk::adopt(node.kind == MenuKind::check
                               ? g_simple_action_new_stateful(name.c_str(), nullptr, g_variant_new_boolean(node.checked))
                               : g_simple_action_new(name.c_str(), nullptr));
  g_simple_action_set_enabled(action.get(), node.enabled);
  // With a handler of ours the action does not flip its own state: the table says what it is.
  gtk::connect_owned(action.get(), "activate", G_CALLBACK(+[](GSimpleAction* self, GVariant*, gpointer data) {
                       auto* t = static_cast<ItemTarget*>(data);
                       gtk::guarded("a menu item", [&] {
                         auto held = gtk::GObjectPtr<GSimpleAction>::ref(self);
                         report::item_chosen(t->app, t->tree, t->rid, t->window);
                         if (g_action_get_state_type(G_ACTION(self)))
                           if (const MenuNode* now = find_node(menu_table(t->app, t->tree), t->rid))
                             g_simple_action_set_state(self, g_variant_new_boolean(now->checked));
                       });
                     }),
                     std::make_unique<ItemTarget>(ItemTarget{d.app, node.rid, d.window, d.tree}));
  g_action_map_add_action(G_ACTION_MAP(d.actions), G_ACTION(action.get()));
  g_menu_item_set_detailed_action(item.get(), (std::string(action_prefix) + "." + name).c_str());

  std::string shown;
  if (!node.accelerator.empty()) shown = bind_accelerator(d, action.get(), node.accelerator);
  if (node.kind == MenuKind::predefined)
    for (const char* more : predefined_item(node.predefined).more_accelerators) (void)bind_accelerator(d, action.get(), more);
  if (!shown.empty()) g_menu_item_set_attribute(item.get(), "accel", "s", shown.c_str());
  return item;
}

// Separators split a menu into sections, which GTK draws with a line between them.
void fill(const Drawing& d, GMenu* menu, const MenuNode& node) {
  const MenuTable& menus = menu_table(d.app, d.tree);
  auto section = gtk::adopt(g_menu_new());
  for (std::uint64_t child : node.children) {
    const MenuNode* c = find_node(menus, child);
    if (!c) continue;
    if (is_separator(*c)) {
      g_menu_append_section(menu, nullptr, G_MENU_MODEL(section.get()));
      section = gtk::adopt(g_menu_new());
      continue;
    }
    g_menu_append_item(section.get(), build_item(d, *c).get());
  }
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(section.get()));
}

// A drawn menu's model and actions.
struct Drawn {
  gtk::GObjectPtr<GMenu> model;
  gtk::GObjectPtr<GSimpleActionGroup> actions;
};

Drawn draw(const AppHandle& app, MenuTree tree, const MenuNode& node, const std::string& window,
           GtkShortcutController* keys) {
  Drawn out{gtk::adopt(g_menu_new()), gtk::adopt(g_simple_action_group_new())};
  fill(Drawing{app, tree, window, out.actions.get(), keys}, out.model.get(), node);
  return out;
}

// The bar's shortcuts on its window, taking keys before the page does.
GtkShortcutController* new_bar_keys(GtkWindow* window) {
  GtkEventController* keys = gtk_shortcut_controller_new();
  gtk_shortcut_controller_set_scope(GTK_SHORTCUT_CONTROLLER(keys), GTK_SHORTCUT_SCOPE_LOCAL);
  set_keys_active(keys, true);
  gtk_widget_add_controller(GTK_WIDGET(window), keys);  // the window owns it
  return GTK_SHORTCUT_CONTROLLER(keys);
}

GtkWidget* new_bar(const Drawn& drawn) {
  GtkWidget* bar = gtk_popover_menu_bar_new_from_model(G_MENU_MODEL(drawn.model.get()));
  gtk_widget_insert_action_group(bar, action_prefix, G_ACTION_GROUP(drawn.actions.get()));
  return bar;
}

void drop_site_bar(WindowRecord& record, SiteBar& site) {
  if (site.keys) gtk_widget_remove_controller(GTK_WIDGET(record.window), site.keys);
  if (site.bar)
    if (GtkWidget* box = gtk_widget_get_parent(site.bar)) gtk_box_remove(GTK_BOX(box), site.bar);
  site = SiteBar{};
}

Result<void> show_site_bar(const AppHandle& app, WindowRecord& record, std::uint64_t rid) {
  const MenuNode* menu = find_node(menu_table(app, MenuTree::pages), rid);
  if (!menu) return fail("unknown menu resource id " + std::to_string(rid));
  SiteBar& site = ensure_site_bar(record);
  drop_site_bar(record, site);
  site.rid = rid;
  GtkShortcutController* keys = new_bar_keys(record.window);
  site.keys = GTK_EVENT_CONTROLLER(keys);
  site.bar = new_bar(draw(app, MenuTree::pages, *menu, record.label, keys));
  GtkWidget* box = gtk_widget_get_parent(record.menu_bar);
  gtk_box_prepend(GTK_BOX(box), site.bar);
  // A hidden bar's keys do not fire, so the standard menu's shortcuts go with it.
  show_standard_bar(record, false);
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
  // The windows' own icon is the logo, as it is the window's.
  const Icon& icon = gtk::backend_of(app).options.window_icon;
  if (icon.width && icon.rgba.size() == std::size_t(icon.width) * icon.height * 4) {
    gtk::BytesPtr bytes(g_bytes_new(icon.rgba.data(), icon.rgba.size()));
    auto texture = gtk::adopt(gdk_memory_texture_new(int(icon.width), int(icon.height), GDK_MEMORY_R8G8B8A8,
                                                     bytes.get(), std::size_t(icon.width) * 4));
    gtk_about_dialog_set_logo(GTK_ABOUT_DIALOG(dialog), GDK_PAINTABLE(texture.get()));
  }
  gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  // Closing it destroys it: an about dialog is a window of its own in GTK 4.
  gtk_window_present(GTK_WINDOW(dialog));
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

void show_popup(const AppHandle& app, GtkWidget* menu, GtkWidget* over, GdkRectangle rect, GtkWindow* anchor) {
  // Unparented once closed, on a later turn: the chosen item's action runs as the menu closes.
  struct Closer {
    std::weak_ptr<core::AppCore> app;
    gtk::GObjectPtr<GtkWindow> anchor;
    bool closed = false;
  };
  gtk::connect_owned(menu, "closed", G_CALLBACK(+[](GtkPopover* self, gpointer data) {
                       auto* closer = static_cast<Closer*>(data);
                       auto held = closer->app.lock();
                       if (!held || closer->closed) return;
                       closer->closed = true;
                       // The task holds its own references until it has run (or the loop ended).
                       gtk::backend_of(AppHandle{held}).when_idle(
                           [popover = gtk::GObjectPtr<GtkPopover>::ref(self), anchor = closer->anchor] {
                             gtk_widget_unparent(GTK_WIDGET(popover.get()));
                             if (anchor) gtk_window_destroy(anchor.get());
                           });
                     }),
                     std::make_unique<Closer>(Closer{app.state, gtk::ref(anchor), false}));
  gtk_widget_set_parent(menu, over);
  GtkPopover* popover = GTK_POPOVER(menu);
  gtk_popover_set_has_arrow(popover, FALSE);
  gtk_popover_set_pointing_to(popover, &rect);
  // The menu's top left corner at the point, as a context menu opens.
  gtk_popover_set_position(popover, GTK_POS_BOTTOM);
  gtk_widget_set_halign(menu, GTK_ALIGN_START);
  gtk_popover_popup(popover);
}

GtkWidget* build_gtk_menu(const AppHandle& app, std::uint64_t rid, const std::string& window) {
  MenuNode none;
  const MenuNode* node = find_node(menu_table(app, MenuTree::pages), rid);
  Drawn drawn = draw(app, MenuTree::pages, node ? *node : none, window, nullptr);
  // Nested submenus, as a context menu has them, rather than sliding pages.
  GtkWidget* menu = gtk_popover_menu_new_from_model_full(G_MENU_MODEL(drawn.model.get()), GTK_POPOVER_MENU_NESTED);
  gtk_widget_insert_action_group(menu, action_prefix, G_ACTION_GROUP(drawn.actions.get()));
  return menu;
}

GtkWidget* build_standard_menu_bar(const AppHandle& app, const std::string& window, GtkWindow* keys_on) {
  MenuNode none;
  const MenuNode* menu = find_node(menu_table(app, MenuTree::standard), standard_menu(app, window));
  GtkShortcutController* keys = new_bar_keys(keys_on);
  GtkWidget* bar = new_bar(draw(app, MenuTree::standard, menu ? *menu : none, window, keys));
  g_object_set_data(G_OBJECT(bar), bar_keys_key, keys);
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
  GtkNative* native = gtk_widget_get_native(view);
  GdkSurface* surface = native ? gtk_native_get_surface(native) : nullptr;
  if (!surface || !gtk_widget_get_mapped(view)) return fail("window " + window + " is not shown");
  GdkRectangle rect{0, 0, 1, 1};
  if (at) {
    rect.x = int((*at).first);
    rect.y = int((*at).second);
  } else {
    // The pointer is known in the window's surface, whose origin may lie outside the widget
    // (client-side decorations); the popup is placed in the view's coordinates.
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_surface_get_display(surface)));
    double sx = 0, sy = 0, nx = 0, ny = 0, vx = 0, vy = 0;
    gdk_surface_get_device_position(surface, pointer, &sx, &sy, nullptr);
    gtk_native_get_surface_transform(native, &nx, &ny);
    if (gtk_widget_translate_coordinates(GTK_WIDGET(native), view, sx - nx, sy - ny, &vx, &vy)) {
      rect.x = int(vx);
      rect.y = int(vy);
    }
  }
  show_popup(app, build_gtk_menu(app, rid, window), view, rect);
  return success();
}

}  // namespace kestrin::framework
