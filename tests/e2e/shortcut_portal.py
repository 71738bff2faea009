"""A desktop portal of the tests' own: org.freedesktop.portal.Desktop on the session bus with the
GlobalShortcuts interface, its Request and Session objects, driven by the test.

Runs under the system's Python (python3-gi). Usage: shortcut_portal.py MODE, where MODE is
  answer   every request answered with success; BindShortcuts confirms every shortcut sent
  decline  CreateSession answered, BindShortcuts answered "cancelled" (response 1)
  silent   CreateSession neither returns nor answers: a portal that hangs
  mute     CreateSession returns its Request's path but never answers on it
Writes one JSON line per thing it sees:
  {"type": "ready"}                                          once the name is owned
  {"type": "call", "method": m, "sender": s, "handle": path, "options": {...}}
  {"type": "bind", "session": path, "shortcuts": [[id, {...}], ...]}
  {"type": "answered", "handle": path}                      a Response sent on that Request
  {"type": "closed", "session": path}                       Session.Close
  {"type": "ended", "session": path}                        Session.Closed sent
  {"type": "emitted", "signal": s, "id": id, "timestamp": t, "at": wall-clock ms before sending}
and takes one JSON line per request on standard input:
  {"op": "emit", "signal": "Activated" | "Deactivated", "id": id}   on the newest bound session
  {"op": "list"}                                             answers {"type": "list", "shortcuts": [...]}
  {"op": "close"}        the desktop ends the newest bound session: Session.Closed, then it is gone
"""

import json
import sys
import time

from gi.repository import Gio, GLib

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"

with open("/usr/share/dbus-1/interfaces/org.freedesktop.portal.GlobalShortcuts.xml") as f:
    SHORTCUTS_INFO = Gio.DBusNodeInfo.new_for_xml(f.read()).interfaces[0]
SESSION_INFO = Gio.DBusNodeInfo.new_for_xml(
    """<node><interface name="org.freedesktop.portal.Session">
    <method name="Close"/><signal name="Closed"><arg type="a{sv}"/></signal>
    <property name="version" type="u" access="read"/></interface></node>""").interfaces[0]
REQUEST_INFO = Gio.DBusNodeInfo.new_for_xml(
    """<node><interface name="org.freedesktop.portal.Request"><method name="Close"/>
    <signal name="Response"><arg type="u"/><arg type="a{sv}"/></signal></interface></node>""").interfaces[0]

mode = sys.argv[1]
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
sessions = {}  # path -> {"sender": s, "shortcuts": [...], "registration": id}
newest = [None]
held = []  # invocations never answered (silent), kept so they are not answered by being freed


def out(data):
    sys.stdout.write(json.dumps(data) + "\n")
    sys.stdout.flush()


def escaped(sender):
    return sender[1:].replace(".", "_")


def request_path(sender, options):
    token = options.get("handle_token", "t%d" % int(time.monotonic() * 1e6))
    return f"{PATH}/request/{escaped(sender)}/{token}"


def respond(path, sender, code, results):
    # After the method's reply, as a real portal does once the user is done.
    def send():
        bus.emit_signal(sender, path, "org.freedesktop.portal.Request", "Response",
                        GLib.Variant("(ua{sv})", (code, results)))
        bus.flush_sync(None)
        out({"type": "answered", "handle": path})
        return False
    GLib.timeout_add(20, send)


def on_session_call(connection, sender, path, interface, method, params, invocation):
    if method == "Close":
        session = sessions.pop(path, None)
        if session:
            bus.unregister_object(session["registration"])
        out({"type": "closed", "session": path})
    invocation.return_value(None)


def on_call(connection, sender, path, interface, method, params, invocation):
    args = params.unpack()
    if method == "CreateSession":
        options = args[0]
        handle = request_path(sender, options)
        out({"type": "call", "method": method, "sender": sender, "handle": handle, "options": options})
        if mode == "silent":
            held.append(invocation)
            return
        session = f"{PATH}/session/{escaped(sender)}/{options.get('session_handle_token', 's')}"
        if mode == "mute":
            invocation.return_value(GLib.Variant("(o)", (handle,)))
            return
        registration = bus.register_object(session, SESSION_INFO, on_session_call, None, None)
        sessions[session] = {"sender": sender, "shortcuts": [], "plain": [], "registration": registration}
        invocation.return_value(GLib.Variant("(o)", (handle,)))
        respond(handle, sender, 0, {"session_handle": GLib.Variant("s", session)})
    elif method == "BindShortcuts":
        session, shortcuts, parent, options = args
        handle = request_path(sender, options)
        out({"type": "bind", "session": session, "shortcuts": shortcuts, "handle": handle})
        invocation.return_value(GLib.Variant("(o)", (handle,)))
        if mode == "decline":
            respond(handle, sender, 1, {})
            return
        confirmed = [(i, {"description": GLib.Variant("s", p.get("description", "")),
                          "trigger_description": GLib.Variant("s", p.get("preferred_trigger", ""))})
                     for i, p in shortcuts]
        sessions[session]["shortcuts"] = confirmed
        sessions[session]["plain"] = [[i, {k: v for k, v in p.items()}] for i, p in shortcuts]
        newest[0] = session
        respond(handle, sender, 0, {"shortcuts": GLib.Variant("a(sa{sv})", confirmed)})
    elif method == "ListShortcuts":
        session, options = args
        handle = request_path(sender, options)
        invocation.return_value(GLib.Variant("(o)", (handle,)))
        listed = sessions.get(session, {}).get("shortcuts", [])
        respond(handle, sender, 0, {"shortcuts": GLib.Variant("a(sa{sv})", listed)})
    else:
        invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)


def on_get(connection, sender, path, interface, name):
    return GLib.Variant("u", 1) if name == "version" else None


def on_input(channel, condition):
    line = channel.readline()
    if not line:
        GLib.idle_add(loop.quit)
        return False
    request = json.loads(line)
    if request["op"] == "emit":
        session = newest[0]
        stamp = int(time.time() * 1000)
        sender = sessions[session]["sender"]
        at = time.time() * 1000.0  # wall clock, ms: the page stamps its events on the same clock
        bus.emit_signal(sender, PATH, SHORTCUTS, request["signal"],
                        GLib.Variant("(osta{sv})", (session, request["id"], stamp, {})))
        bus.flush_sync(None)
        out({"type": "emitted", "signal": request["signal"], "id": request["id"], "timestamp": stamp, "at": at})
    elif request["op"] == "close":
        session = newest[0]
        ended = sessions.pop(session)
        bus.unregister_object(ended["registration"])
        bus.emit_signal(ended["sender"], session, "org.freedesktop.portal.Session", "Closed",
                        GLib.Variant("(a{sv})", ({},)))
        bus.flush_sync(None)
        out({"type": "ended", "session": session})
    elif request["op"] == "list":
        session = newest[0]
        out({"type": "list", "shortcuts": sessions[session]["plain"] if session in sessions else []})
    return True


bus.register_object(PATH, SHORTCUTS_INFO, on_call, on_get, None)
loop = GLib.MainLoop()


def owned(*_):
    out({"type": "ready"})


Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.NONE, owned, None)
channel = GLib.IOChannel.unix_new(sys.stdin.fileno())
GLib.io_add_watch(channel, GLib.PRIORITY_DEFAULT, GLib.IOCondition.IN | GLib.IOCondition.HUP, on_input)
loop.run()
