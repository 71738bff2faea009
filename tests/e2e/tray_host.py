"""A tray host of the tests' own: the StatusNotifierWatcher on the session bus, and a host that
reads each registered item the way a desktop's tray does (its properties, its exported menu).

Runs under the system's Python (python3-gi). Writes one JSON line per thing it sees:
  {"type": "registered", "service": s}
  {"type": "item", "service": s, "props": {...}}            on registration and each New* signal
  {"type": "layout", "service": s, "revision": n, "menu": {...}}  on registration and LayoutUpdated
  {"type": "vanished", "service": s}                        when the item's name goes away
  {"type": "answer", "op": ..., "ok": bool, "error"?: text}
and takes one JSON line per request on standard input:
  {"op": "call", "service": s, "method": "Activate" | "SecondaryActivate" | "ContextMenu", "x", "y"}
  {"op": "scroll", "service": s, "delta": n, "orientation": "vertical"}
  {"op": "click", "service": s, "id": n}                     a dbusmenu "clicked" event
"""

import json
import os
import sys

from gi.repository import Gio, GLib

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"

XML = """<node><interface name="org.kde.StatusNotifierWatcher">
 <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
 <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
 <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
 <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
 <property name="ProtocolVersion" type="i" access="read"/>
 <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
</interface></node>"""

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
items = {}  # service -> menu object path
places = {}  # service -> (bus name, item path): a service is a bus name, or an object path of the sender's


def out(data):
    sys.stdout.write(json.dumps(data) + "\n")
    sys.stdout.flush()


def plain(value):
    """GVariant contents as JSON-friendly values (byte arrays as lists of numbers)."""
    if isinstance(value, GLib.Variant):
        value = value.unpack()
    if isinstance(value, (bytes, bytearray)):
        return list(value)
    if isinstance(value, dict):
        return {k: plain(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    return value


def layout_of(node):
    ident, props, children = node
    return {"id": ident, "props": plain(props), "children": [layout_of(c) for c in children]}


def read_item(service):
    try:
        name, path = places[service]
        props = bus.call_sync(name, path, "org.freedesktop.DBus.Properties", "GetAll",
                              GLib.Variant("(s)", (ITEM,)), None, Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
    except GLib.Error as e:
        out({"type": "error", "service": service, "error": e.message})
        return
    out({"type": "item", "service": service, "props": plain(props)})
    path = props.get("Menu", "/")
    items[service] = path
    if path != "/":
        read_menu(service)


def read_menu(service):
    try:
        revision, layout = bus.call_sync(places[service][0], items[service], MENU, "GetLayout",
                                         GLib.Variant("(iias)", (0, -1, [])), None, Gio.DBusCallFlags.NONE,
                                         5000, None).unpack()
    except GLib.Error as e:
        out({"type": "error", "service": service, "error": e.message})
        return
    out({"type": "layout", "service": service, "revision": revision, "menu": layout_of(layout)})


def on_item_signal(connection, sender, path, interface, signal, params, service):
    if interface == MENU and signal == "LayoutUpdated":
        read_menu(service)
    elif interface == ITEM:
        read_item(service)


def register(service, sender):
    places[service] = (sender, service) if service.startswith("/") else (service, "/StatusNotifierItem")
    out({"type": "registered", "service": service, "sender": sender})
    bus.signal_subscribe(sender, None, None, None, None, Gio.DBusSignalFlags.NONE, on_item_signal, service)
    Gio.bus_watch_name_on_connection(bus, places[service][0], Gio.BusNameWatcherFlags.NONE, None,
                                     lambda c, name: out({"type": "vanished", "service": service}))
    read_item(service)


def on_call(connection, sender, path, interface, method, params, invocation):
    if method == "RegisterStatusNotifierItem":
        service = params.unpack()[0]
        invocation.return_value(None)
        GLib.idle_add(lambda: register(service, sender) and False)
    else:
        invocation.return_value(None)


def on_get(connection, sender, path, interface, name):
    if name == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", list(items))
    if name == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", True)
    return GLib.Variant("i", 0)


pending = b""


def on_request(channel, condition):
    global pending
    chunk = os.read(sys.stdin.fileno(), 65536)
    if not chunk:
        loop.quit()
        return False
    pending += chunk
    while b"\n" in pending:
        line, pending = pending.split(b"\n", 1)
        handle(json.loads(line))
    return True


def handle(request):
    op = request["op"]
    service = request["service"]
    name, path = places.get(service, (service, "/StatusNotifierItem"))
    try:
        if op == "call":
            bus.call_sync(name, path, ITEM, request["method"],
                          GLib.Variant("(ii)", (request["x"], request["y"])), None, Gio.DBusCallFlags.NONE, 5000, None)
        elif op == "scroll":
            bus.call_sync(name, path, ITEM, "Scroll",
                          GLib.Variant("(is)", (request["delta"], request["orientation"])), None,
                          Gio.DBusCallFlags.NONE, 5000, None)
        elif op == "click":
            bus.call_sync(name, items[service], MENU, "Event",
                          GLib.Variant("(isvu)", (request["id"], "clicked", GLib.Variant("s", ""), 0)), None,
                          Gio.DBusCallFlags.NONE, 5000, None)
        out({"type": "answer", "op": op, "ok": True})
    except GLib.Error as e:
        out({"type": "answer", "op": op, "ok": False, "error": e.message})


info = Gio.DBusNodeInfo.new_for_xml(XML)
bus.register_object("/StatusNotifierWatcher", info.interfaces[0], on_call, on_get, None)
bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
              GLib.Variant("(su)", (WATCHER, 4)), None, Gio.DBusCallFlags.NONE, 5000, None)
out({"type": "ready"})
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT, GLib.IOCondition.IN | GLib.IOCondition.HUP,
                  on_request)
loop = GLib.MainLoop()
loop.run()
