"""The tests' own screen-reader view of a program: its accessible tree as AT-SPI gives it to a
screen reader, printed as JSON. Run with Debian's /usr/bin/python3 (python3-gi,
gir1.2-atspi-2.0), in the environment of the desktop the program runs on (its session bus).

    /usr/bin/python3 atspi_client.py <application name>

Prints {"found": false} while no application of that name is on the bus, else {"found": true,
"tree": node}, a node being {"role", "name", "text", "states", "children"}; text is what the
Text interface reads (the first 500 characters)."""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

MAX_DEPTH = 60
MAX_CHILDREN = 200
STATES = {Atspi.StateType.FOCUSED: "focused", Atspi.StateType.FOCUSABLE: "focusable",
          Atspi.StateType.SHOWING: "showing"}


def node(accessible, depth):
    role = accessible.get_role_name()
    name = accessible.get_name() or ""
    text = ""
    if "Text" in accessible.get_interfaces():
        try:
            count = Atspi.Text.get_character_count(accessible)
            text = Atspi.Text.get_text(accessible, 0, min(count, 500))
        except Exception:  # noqa: BLE001
            text = ""
    states = accessible.get_state_set()
    children = []
    if depth < MAX_DEPTH:
        for index in range(min(accessible.get_child_count(), MAX_CHILDREN)):
            child = accessible.get_child_at_index(index)
            if child is not None:
                children.append(node(child, depth + 1))
    return {"role": role, "name": name, "text": text,
            "states": [word for state, word in STATES.items() if states.contains(state)],
            "children": children}


def main(application):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        try:
            if app is not None and app.get_name() == application:
                print(json.dumps({"found": True, "tree": node(app, 0)}))
                return 0
        except Exception:  # noqa: BLE001  (an application leaving the bus as it is asked)
            continue
    print(json.dumps({"found": False}))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
