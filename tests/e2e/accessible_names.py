"""Prints, as JSON, the role and accessible name of everything inside each window or dialog
whose accessible name is argv[1], as a screen reader finds them over AT-SPI. Run with Debian's
python3 (python3-gi, gir1.2-atspi-2.0) on the desktop's session bus."""
import json, sys
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

def walk(node, depth=0):
    if node is None or depth > 30:
        return
    yield node
    for i in range(node.get_child_count()):
        yield from walk(node.get_child_at_index(i), depth + 1)

title = sys.argv[1]
desktop = Atspi.get_desktop(0)
found = []
for i in range(desktop.get_child_count()):
    app = desktop.get_child_at_index(i)
    if app is None:
        continue
    for node in walk(app):
        try:
            role = node.get_role_name()
            name = node.get_name()
        except Exception:
            continue
        if role in ("dialog", "frame", "window") and name == title:
            items = []
            for item in walk(node):
                try:
                    items.append([item.get_role_name(), item.get_name()])
                except Exception:
                    pass
            found.append(items)
print(json.dumps(found))
