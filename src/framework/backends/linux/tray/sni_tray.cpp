// plugin:tray|…: tray icons as StatusNotifierItems on the session bus, spoken directly over
// GDBus (core/menus/tray_model.hpp holds the commands' checks and answers). Each icon has its
// own bus connection, so it owns its own name and the desktop's tray host drops it the moment
// the icon is removed; its menu is exported there as com.canonical.dbusmenu, drawn from the menu
// table. Icons register with the StatusNotifierWatcher when it is there and again whenever one
// appears, so an icon made before the desktop's tray exists shows up once it does. Icons travel
// as pixel data: no file is written, and the temporary folder a page names is only recorded.
#include <unistd.h>

#include "framework/backends/linux/tray/sni_tray.hpp"

#include <gio/gio.h>

#include <map>
#include <string>
#include <utility>

#include "framework/backends/linux/glib_owners.hpp"
#include "framework/core/backend/backend_events.hpp"
#include "framework/core/menus/accelerator.hpp"
#include "framework/core/menus/menu_actions.hpp"
#include "framework/core/menus/menu_model.hpp"
#include "framework/core/menus/tray_model.hpp"

namespace kestrin::framework {
namespace {

constexpr const char* watcher_name = "org.kde.StatusNotifierWatcher";
constexpr const char* item_path = "/StatusNotifierItem";
constexpr const char* menu_path = "/MenuBar";

constexpr const char* interfaces_xml = R"xml(<node>
 <interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="WindowId" type="i" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="OverlayIconName" type="s" access="read"/>
  <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionIconName" type="s" access="read"/>
  <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionMovieName" type="s" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
  <signal name="NewTitle"/>
  <signal name="NewIcon"/>
  <signal name="NewToolTip"/>
  <signal name="NewMenu"/>
  <signal name="NewStatus"><arg name="status" type="s"/></signal>
 </interface>
 <interface name="com.canonical.dbusmenu">
  <property name="Version" type="u" access="read"/>
  <property name="TextDirection" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="IconThemePath" type="as" access="read"/>
  <method name="GetLayout">
   <arg name="parentId" type="i" direction="in"/><arg name="recursionDepth" type="i" direction="in"/>
   <arg name="propertyNames" type="as" direction="in"/>
   <arg name="revision" type="u" direction="out"/><arg name="layout" type="(ia{sv}av)" direction="out"/>
  </method>
  <method name="GetGroupProperties">
   <arg name="ids" type="ai" direction="in"/><arg name="propertyNames" type="as" direction="in"/>
   <arg name="properties" type="a(ia{sv})" direction="out"/>
  </method>
  <method name="GetProperty">
   <arg name="id" type="i" direction="in"/><arg name="name" type="s" direction="in"/>
   <arg name="value" type="v" direction="out"/>
  </method>
  <method name="Event">
   <arg name="id" type="i" direction="in"/><arg name="eventId" type="s" direction="in"/>
   <arg name="data" type="v" direction="in"/><arg name="timestamp" type="u" direction="in"/>
  </method>
  <method name="EventGroup">
   <arg name="events" type="a(isvu)" direction="in"/><arg name="idErrors" type="ai" direction="out"/>
  </method>
  <method name="AboutToShow">
   <arg name="id" type="i" direction="in"/><arg name="needUpdate" type="b" direction="out"/>
  </method>
  <method name="AboutToShowGroup">
   <arg name="ids" type="ai" direction="in"/>
   <arg name="updatesNeeded" type="ai" direction="out"/><arg name="idErrors" type="ai" direction="out"/>
  </method>
  <signal name="ItemsPropertiesUpdated">
   <arg name="updatedProps" type="a(ia{sv})"/><arg name="removedProps" type="a(ias)"/>
  </signal>
  <signal name="LayoutUpdated"><arg name="revision" type="u"/><arg name="parent" type="i"/></signal>
  <signal name="ItemActivationRequested"><arg name="id" type="i"/><arg name="timestamp" type="u"/></signal>
 </interface>
</node>)xml";

// What the icon's bus objects answer from: shared by the icon's record and each registration,
// whose GDBus frees its share once the object is unregistered and no call in flight needs it.
struct IconBus {
  std::weak_ptr<core::AppCore> app;  // the record owns the backend that owns this
  std::uint64_t rid = 0;
  std::uint32_t revision = 1;
  // The toolkit's hooks, the tray's: used only while `app` is held, which keeps the tray.
  const TrayToolkit* toolkit = nullptr;
};
using IconBusPtr = std::shared_ptr<IconBus>;

// One icon's presence on the bus; gone from it when dropped: closing its connection takes its
// name, and so the icon, away.
struct Exported {
  Exported() = default;
  Exported(const Exported&) = delete;
  Exported& operator=(const Exported&) = delete;
  ~Exported() {
    if (!bus) return;
    if (item_object) g_dbus_connection_unregister_object(bus.get(), item_object);
    if (menu_object) g_dbus_connection_unregister_object(bus.get(), menu_object);
    g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
  }

  IconBusPtr shared = std::make_shared<IconBus>();
  gtk::GObjectPtr<GDBusConnection> bus;
  std::string name;
  guint item_object = 0, menu_object = 0;
};

}  // namespace

// The tray's state on the bus, kept by the backend's SniTray.
struct TrayBus {
  TrayBus() = default;
  TrayBus(const TrayBus&) = delete;
  TrayBus& operator=(const TrayBus&) = delete;
  ~TrayBus() {
    if (watch) g_bus_unwatch_name(watch);
  }

  std::weak_ptr<core::AppCore> app;
  const TrayToolkit* toolkit = nullptr;  // the SniTray's, which owns this
  gtk::NodeInfoPtr interfaces{g_dbus_node_info_new_for_xml(interfaces_xml, nullptr)};
  gtk::GObjectPtr<GDBusConnection> session;  // watches for the watcher
  guint watch = 0;
  bool watcher_present = false;
  std::map<std::uint64_t, std::unique_ptr<Exported>> exported;
};

namespace {

// The application's tray icon `rid`, while the application and the icon live.
const TrayIcon* icon_of(const std::weak_ptr<core::AppCore>& app, std::uint64_t rid) {
  auto held = app.lock();
  return held ? find_tray(report::tray_table(AppHandle{held}), rid) : nullptr;
}

void register_with_watcher(Exported& e) {
  g_dbus_connection_call(e.bus.get(), watcher_name, "/StatusNotifierWatcher", watcher_name,
                         "RegisterStatusNotifierItem", g_variant_new("(s)", e.name.c_str()), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

GVariant* pixmaps(const TrayIcon& icon) {
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
  if (icon.icon && icon.icon->width && icon.icon->height) {
    const Image& image = *icon.icon;
    // ARGB32 in network byte order.
    std::vector<std::uint8_t> argb(image.rgba.size());
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
      argb[i] = image.rgba[i + 3];
      argb[i + 1] = image.rgba[i];
      argb[i + 2] = image.rgba[i + 1];
      argb[i + 3] = image.rgba[i + 2];
    }
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    g_variant_builder_add(&list, "(ii@ay)", gint32(image.width), gint32(image.height), bytes);
  }
  return g_variant_builder_end(&list);
}

GVariant* empty_pixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

GVariant* item_property(const TrayIcon& icon, const std::string& name) {
  if (name == "Category") return g_variant_new_string("ApplicationStatus");
  if (name == "Id") return g_variant_new_string(icon.id.c_str());
  if (name == "Title") return g_variant_new_string(icon.title.c_str());
  if (name == "Status") return g_variant_new_string(icon.visible ? "Active" : "Passive");
  if (name == "WindowId") return g_variant_new_int32(0);
  if (name == "IconPixmap") return pixmaps(icon);
  if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return empty_pixmaps();
  if (name == "IconName" || name == "OverlayIconName" || name == "AttentionIconName" || name == "AttentionMovieName")
    return g_variant_new_string("");
  if (name == "ToolTip")
    return g_variant_new("(s@a(iiay)ss)", "", empty_pixmaps(), icon.title.c_str(), icon.tooltip.c_str());
  if (name == "ItemIsMenu") return g_variant_new_boolean(icon.menu && icon.menu_on_left_click);
  if (name == "Menu") return g_variant_new_object_path(icon.menu ? menu_path : "/");
  return nullptr;
}

// --- the exported menu --------------------------------------------------------------------

std::string dbusmenu_label(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '_') out += '_';  // an underscore marks a mnemonic there
    out += c;
  }
  return out;
}

GVariant* png_of(const TrayToolkit& toolkit, const Image& image) {
  std::vector<std::uint8_t> png = toolkit.png ? toolkit.png(image) : std::vector<std::uint8_t>{};
  if (png.empty()) return nullptr;
  return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, png.data(), png.size(), 1);
}

GVariant* node_properties(const TrayToolkit& toolkit, const KeyConventions& conventions, const MenuNode* node) {
  GVariantBuilder props;
  g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
  if (!node) {
    g_variant_builder_add(&props, "{sv}", "children-display", g_variant_new_string("submenu"));
    return g_variant_builder_end(&props);
  }
  bool separator = node->kind == MenuKind::separator ||
                   (node->kind == MenuKind::predefined && node->predefined == Predefined::separator);
  if (separator) {
    g_variant_builder_add(&props, "{sv}", "type", g_variant_new_string("separator"));
    return g_variant_builder_end(&props);
  }
  g_variant_builder_add(&props, "{sv}", "label", g_variant_new_string(dbusmenu_label(node->text).c_str()));
  g_variant_builder_add(&props, "{sv}", "enabled", g_variant_new_boolean(node->enabled));
  g_variant_builder_add(&props, "{sv}", "visible", g_variant_new_boolean(true));
  if (node->kind == MenuKind::check) {
    g_variant_builder_add(&props, "{sv}", "toggle-type", g_variant_new_string("checkmark"));
    g_variant_builder_add(&props, "{sv}", "toggle-state", g_variant_new_int32(node->checked ? 1 : 0));
  }
  if (node->kind == MenuKind::submenu)
    g_variant_builder_add(&props, "{sv}", "children-display", g_variant_new_string("submenu"));
  if (node->icon && node->icon->width)
    if (GVariant* png = png_of(toolkit, *node->icon)) g_variant_builder_add(&props, "{sv}", "icon-data", png);
  if (!node->accelerator.empty()) {
    if (auto a = read_accelerator(node->accelerator, conventions)) {
      GVariantBuilder keys;
      g_variant_builder_init(&keys, G_VARIANT_TYPE("as"));
      for (std::uint32_t modifier : {modifier_control, modifier_alt, modifier_shift, modifier_super})
        if (a->modifiers & modifier)
          g_variant_builder_add(&keys, "s", std::string(conventions.modifier_name(modifier)).c_str());
      g_variant_builder_add(&keys, "s", a->key.c_str());
      GVariantBuilder shortcut;
      g_variant_builder_init(&shortcut, G_VARIANT_TYPE("aas"));
      g_variant_builder_add_value(&shortcut, g_variant_builder_end(&keys));
      g_variant_builder_add(&props, "{sv}", "shortcut", g_variant_builder_end(&shortcut));
    }
  }
  return g_variant_builder_end(&props);
}

// Item ids on the bus are the items' resource ids; 0 is the tray's menu itself. A rid beyond
// what an int32 holds cannot be exported (a run would need two billion resources first).
const MenuNode* bus_node(const MenuTable& menus, const TrayIcon& icon, gint32 id) {
  if (id < 0) return nullptr;
  std::uint64_t rid = id == 0 ? icon.menu : std::uint64_t(id);
  if (!rid || root_of(menus, rid) != icon.menu) return nullptr;
  return find_node(menus, rid);
}

GVariant* layout(const TrayToolkit& toolkit, const KeyConventions& conventions, const MenuTable& menus,
                 const TrayIcon& icon, gint32 id, gint32 depth) {
  const MenuNode* node = bus_node(menus, icon, id);
  GVariantBuilder children;
  g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
  if (node && depth != 0)
    for (std::uint64_t child : node->children)
      if (child <= G_MAXINT32)
        g_variant_builder_add(&children, "v", layout(toolkit, conventions, menus, icon, gint32(child), depth < 0 ? -1 : depth - 1));
  return g_variant_new("(i@a{sv}@av)", id, node_properties(toolkit, conventions, id == 0 ? nullptr : node),
                       g_variant_builder_end(&children));
}

void send_click(const AppHandle& app, const TrayIcon& icon, TrayButton button, gint32 x, gint32 y) {
  (void)emit_to(app, icon.owner, tray_event, tray_click_event(icon, button, x, y));
}

void popup_at_screen(const TrayToolkit& toolkit, const AppHandle& app, const TrayIcon& icon, gint32 x, gint32 y) {
  if (!icon.menu || !toolkit.popup) return;
  toolkit.popup(app, icon, x, y);
}

void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar* interface, const gchar* method,
               GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto* e = static_cast<IconBusPtr*>(data)->get();
  auto held = e->app.lock();
  const TrayIcon* icon = icon_of(e->app, e->rid);
  if (!icon) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownObject", "gone");
    return;
  }
  const AppHandle app{held};
  const MenuTable& menus = menu_table(app, MenuTree::pages);
  const KeyConventions& conventions = report::backend_of(app).conventions();
  const TrayToolkit& toolkit = *e->toolkit;
  std::string m = method;
  if (std::string(interface) == "org.kde.StatusNotifierItem") {
    gint32 a = 0, b = 0;
    if (m == "Scroll") {
      const gchar* orientation = nullptr;
      g_variant_get(parameters, "(i&s)", &a, &orientation);
      (void)emit_to(app, icon->owner, tray_event,
                    tray_scroll_event(*icon, a, g_ascii_strcasecmp(orientation, "horizontal") == 0));
      g_dbus_method_invocation_return_value(invocation, nullptr);
      return;
    }
    g_variant_get(parameters, "(ii)", &a, &b);
    // Answered first: what follows may change the table the icon lives in.
    TrayIcon copy = *icon;
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (m == "Activate") {
      send_click(app, copy, TrayButton::left, a, b);
      if (copy.menu_on_left_click) popup_at_screen(toolkit, app, copy, a, b);
    } else if (m == "SecondaryActivate") {
      send_click(app, copy, TrayButton::middle, a, b);
    } else if (m == "ContextMenu") {
      send_click(app, copy, TrayButton::right, a, b);
      popup_at_screen(toolkit, app, copy, a, b);
    }
    return;
  }
  // com.canonical.dbusmenu
  if (m == "GetLayout") {
    gint32 parent = 0, depth = -1;
    g_variant_get(parameters, "(ii@as)", &parent, &depth, nullptr);
    if (parent != 0 && !bus_node(menus, *icon, parent)) {
      g_dbus_method_invocation_return_dbus_error(invocation, "com.canonical.dbusmenu.Error.UnknownId", "no such item");
      return;
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u@(ia{sv}av))", e->revision,
                                                                    layout(toolkit, conventions, menus, *icon, parent, depth)));
  } else if (m == "GetGroupProperties") {
    GVariantIter* iter = nullptr;
    g_variant_get(parameters, "(ai@as)", &iter, nullptr);
    gtk::VariantIterPtr ids(iter);
    GVariantBuilder out;
    g_variant_builder_init(&out, G_VARIANT_TYPE("a(ia{sv})"));
    gint32 id = 0;
    while (g_variant_iter_next(ids.get(), "i", &id)) {
      const MenuNode* node = bus_node(menus, *icon, id);
      if (id == 0 || node) g_variant_builder_add(&out, "(i@a{sv})", id, node_properties(toolkit, conventions, id == 0 ? nullptr : node));
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(@a(ia{sv}))", g_variant_builder_end(&out)));
  } else if (m == "GetProperty") {
    gint32 id = 0;
    const gchar* name = nullptr;
    g_variant_get(parameters, "(i&s)", &id, &name);
    const MenuNode* node = bus_node(menus, *icon, id);
    gtk::VariantPtr props(g_variant_ref_sink(node_properties(toolkit, conventions, id == 0 ? nullptr : node)));
    gtk::VariantPtr value((id == 0 || node) ? g_variant_lookup_value(props.get(), name, nullptr) : nullptr);
    if (!value) {
      g_dbus_method_invocation_return_dbus_error(invocation, "com.canonical.dbusmenu.Error.UnknownProperty", name);
      return;
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value.get()));
  } else if (m == "Event" || m == "EventGroup") {
    std::vector<std::pair<gint32, std::string>> events;
    if (m == "Event") {
      gint32 id = 0;
      const gchar* kind = nullptr;
      g_variant_get(parameters, "(i&s@vu)", &id, &kind, nullptr, nullptr);
      events.emplace_back(id, kind);
    } else {
      GVariantIter* iter = nullptr;
      g_variant_get(parameters, "(a(isvu))", &iter);
      gtk::VariantIterPtr list(iter);
      gint32 id = 0;
      const gchar* kind = nullptr;
      while (g_variant_iter_next(list.get(), "(i&s@vu)", &id, &kind, nullptr, nullptr)) events.emplace_back(id, kind);
    }
    GVariantBuilder errors;
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    std::vector<std::uint64_t> clicked;
    for (const auto& [id, kind] : events) {
      const MenuNode* node = bus_node(menus, *icon, id);
      if (!node) g_variant_builder_add(&errors, "i", id);
      else if (kind == "clicked") clicked.push_back(node->rid);
    }
    std::string owner = icon->owner;
    if (m == "Event") g_dbus_method_invocation_return_value(invocation, nullptr);
    else g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai)", g_variant_builder_end(&errors)));
    if (m == "Event") g_variant_builder_clear(&errors);
    // The core activates what was chosen: an event to the page, or a predefined item's action.
    for (std::uint64_t rid : clicked) report::item_chosen(app, MenuTree::pages, rid, owner);
  } else if (m == "AboutToShow") {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
  } else if (m == "AboutToShowGroup") {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai@ai)", g_variant_new("ai", nullptr),
                                                                    g_variant_new("ai", nullptr)));
  } else {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
  }
}

GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
                          const gchar* name, GError** error, gpointer data) {
  auto* e = static_cast<IconBusPtr*>(data)->get();
  const TrayIcon* icon = icon_of(e->app, e->rid);
  GVariant* value = nullptr;
  std::string n = name;
  if (icon && std::string(interface) == "org.kde.StatusNotifierItem") value = item_property(*icon, n);
  else if (icon && n == "Version") value = g_variant_new_uint32(3);
  else if (icon && n == "TextDirection") value = g_variant_new_string("ltr");
  else if (icon && n == "Status") value = g_variant_new_string("normal");
  else if (icon && n == "IconThemePath") value = g_variant_new_strv(nullptr, 0);
  if (!value) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
  return value;
}

const GDBusInterfaceVTable vtable{on_method, on_get_property, nullptr, {}};

void emit(Exported& e, const char* path, const char* interface, const char* signal, GVariant* args = nullptr) {
  g_dbus_connection_emit_signal(e.bus.get(), nullptr, path, interface, signal, args, nullptr);
}

// The icon's own connection, objects and name; none when there is no session bus.
std::unique_ptr<Exported> export_icon(TrayBus& tb, std::uint64_t rid) {
  gtk::ErrorSlot error;
  gtk::CharsPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
  if (!address) return nullptr;
  auto e = std::make_unique<Exported>();
  e->shared->app = tb.app;
  e->shared->rid = rid;
  e->shared->toolkit = tb.toolkit;
  e->bus = gtk::adopt(g_dbus_connection_new_for_address_sync(
      address.get(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, error.out()));
  if (!e->bus) return nullptr;
  g_dbus_connection_set_exit_on_close(e->bus.get(), FALSE);
  auto share = [&] { return new IconBusPtr(e->shared); };
  auto free_share = +[](gpointer data) { delete static_cast<IconBusPtr*>(data); };
  e->item_object = g_dbus_connection_register_object(e->bus.get(), item_path, tb.interfaces->interfaces[0], &vtable,
                                                     share(), free_share, nullptr);
  e->menu_object = g_dbus_connection_register_object(e->bus.get(), menu_path, tb.interfaces->interfaces[1], &vtable,
                                                     share(), free_share, nullptr);
  e->name = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(rid);
  gtk::VariantPtr reply(g_dbus_connection_call_sync(e->bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                    "org.freedesktop.DBus", "RequestName",
                                                    g_variant_new("(su)", e->name.c_str(), 4u /* do not queue */),
                                                    nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
  if (!reply) e->name = g_dbus_connection_get_unique_name(e->bus.get());
  return e;
}

void tray_changed(TrayBus& tb, const TrayTable& trays, std::uint64_t rid) {
  const TrayIcon* icon = find_tray(trays, rid);
  auto it = tb.exported.find(rid);
  if (!icon) {
    if (it != tb.exported.end()) tb.exported.erase(it);
    return;
  }
  if (it == tb.exported.end()) {
    auto e = export_icon(tb, rid);
    if (!e) return;  // no session bus: the icon exists for the page, shown nowhere
    Exported& made = *e;
    tb.exported.emplace(rid, std::move(e));
    if (tb.watcher_present) register_with_watcher(made);
    return;
  }
  Exported& e = *it->second;
  emit(e, item_path, "org.kde.StatusNotifierItem", "NewTitle");
  emit(e, item_path, "org.kde.StatusNotifierItem", "NewIcon");
  emit(e, item_path, "org.kde.StatusNotifierItem", "NewToolTip");
  emit(e, item_path, "org.kde.StatusNotifierItem", "NewMenu");
  emit(e, item_path, "org.kde.StatusNotifierItem", "NewStatus", g_variant_new("(s)", icon->visible ? "Active" : "Passive"));
  ++e.shared->revision;
  emit(e, menu_path, "com.canonical.dbusmenu", "LayoutUpdated", g_variant_new("(ui)", e.shared->revision, 0));
}

}  // namespace

SniTray::SniTray(TrayToolkit toolkit_) : toolkit(std::move(toolkit_)) {}
SniTray::~SniTray() = default;

void SniTray::follow(const AppHandle& app) {
  if (bus) return;
  bus = std::make_unique<TrayBus>();
  TrayBus& tb = *bus;
  tb.app = app.state;
  tb.toolkit = &toolkit;
  // The table's handler holds no handle of its own: the application owns the handler's state,
  // and, through its backend, this tray.
  report::follow_trays(app, [weak = std::weak_ptr<core::AppCore>(app.state), this](std::uint64_t rid) {
    auto held = weak.lock();
    if (!held) return;
    if (bus) tray_changed(*bus, report::tray_table(AppHandle{held}), rid);
  });
  // The icons' menus change with their trees: the core follows the menu table and redraws.
  follow_menus(app);
  tb.session = gtk::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!tb.session) return;
  tb.watch = g_bus_watch_name_on_connection(
      tb.session.get(), watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
      +[](GDBusConnection*, const gchar*, const gchar*, gpointer data) {
        auto* tray = static_cast<TrayBus*>(data);
        tray->watcher_present = true;
        for (auto& [rid, e] : tray->exported) register_with_watcher(*e);
      },
      +[](GDBusConnection*, const gchar*, gpointer data) { static_cast<TrayBus*>(data)->watcher_present = false; },
      &tb, nullptr);
}

void SniTray::menus_changed(const AppHandle& app, std::uint64_t root) {
  // A tree closed: the core takes it off the icons, which then change.
  if (!bus || !find_node(menu_table(app, MenuTree::pages), root)) return;
  for (auto& [rid, e] : bus->exported) {
    const TrayIcon* icon = find_tray(report::tray_table(app), rid);
    if (!icon || icon->menu != root) continue;
    ++e->shared->revision;
    emit(*e, menu_path, "com.canonical.dbusmenu", "LayoutUpdated", g_variant_new("(ui)", e->shared->revision, 0));
  }
}

}  // namespace kestrin::framework
