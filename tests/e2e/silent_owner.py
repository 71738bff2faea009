"""Holds the shell's bus name the way a shell on its way out does: it owns the name and exports
org.gtk.Application, and on Activate it ends without answering (a quitting shell's loop no longer
runs). Runs under the system's Python (python3-gi). Prints "owned" once it has the name and
"activated" when a launch reached it, then exits.

usage: silent_owner.py <application identifier>
"""

import sys

from gi.repository import Gio, GLib

XML = """<node><interface name="org.gtk.Application">
 <method name="Activate"><arg type="a{sv}" name="platform_data" direction="in"/></method>
</interface></node>"""

identifier = sys.argv[1]
path = "/" + identifier.replace(".", "/").replace("-", "_")
loop = GLib.MainLoop()
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def on_call(connection, sender, object_path, interface, method, parameters, invocation):
    print("activated", flush=True)
    # Never answered: the process ends with the call pending, and the bus tells the caller.
    loop.quit()


bus.register_object(path, Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0], on_call, None, None)
reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                      GLib.Variant("(su)", (identifier, 4)), GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE,
                      -1, None)
if reply.unpack()[0] != 1:
    sys.exit(f"silent_owner: could not own {identifier}")
print("owned", flush=True)
loop.run()
