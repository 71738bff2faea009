#!/usr/bin/env python3
"""Fails, naming file and line, when an include crosses a layer.

- Outside a platform backend (src/framework/backends/<name>, headless excepted) and the GTK
  backend's own tests, nothing includes a backend's header or a GTK, GDK, GLib, WebKit,
  JavaScriptCore or X11 header.
- The framework's core and its command tables include no backend, not even the headless one.
- A backend includes no other backend: only its own headers, what the Linux backends share
  (backends/linux) and, for a GTK backend (one whose CMakeLists compiles backends/gtk_shared),
  what the GTK backends share (backends/gtk_shared).
- backends/gtk_shared includes no backend folder by path, only itself and backends/linux: what a
  GTK backend has of its own it includes by a bare name (e.g. "gtk_backend.hpp"), which every GTK
  backend must provide in its own folder.
- src/url, src/oauth and src/base include nothing of the framework.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
PLATFORM = re.compile(r"^(framework/backends/(?!headless/)|gtk/|gdk/|gdk-pixbuf/|webkit2?/|jsc/|X11/|glib|gio/|gobject/)")
SOURCES = {".c", ".cc", ".cpp", ".h", ".hpp"}

# The GTK backend and the tests that exercise its own files.
BACKEND = ["src/framework/backends", "tests/main_loop", "tests/recovery/gtk", "tests/client_certificates/linux", "tests/keys", "tests/groups", "tests/e2e"]
NO_FRAMEWORK = ["src/url", "src/oauth", "src/base"]
BACKEND_FOLDER = re.compile(r"^src/framework/backends/([^/]+)/")
BACKEND_HEADER = re.compile(r"^framework/backends/([^/]+)/")
QUOTED = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
BACKENDS = ROOT / "src" / "framework" / "backends"
SHARED = "gtk_shared"


def gtk_backends():
    """The backend folders that compile the shared GTK files into their library."""
    return sorted(cmake.parent.name for cmake in BACKENDS.glob("*/CMakeLists.txt")
                  if cmake.parent.name != SHARED and SHARED in cmake.read_text(errors="replace"))


def allowed_backends(own, gtk):
    if own == SHARED:
        return {SHARED, "linux"}
    return {own, "linux"} | ({SHARED} if own in gtk else set())


def under(path, folders):
    return any(path == f or path.startswith(f + "/") for f in folders)


def main():
    faults = []
    gtk = gtk_backends()
    for folder in ("src", "tests"):
        for file in sorted((ROOT / folder).rglob("*")):
            if file.suffix not in SOURCES or not file.is_file():
                continue
            rel = file.relative_to(ROOT).as_posix()
            for number, line in enumerate(file.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                header = match.group(1)
                if PLATFORM.match(header) and not under(rel, BACKEND):
                    faults.append(f"{rel}:{number}: includes {header}, which only the GTK backend may")
                if (header.startswith("framework/backends/")
                        and under(rel, ["src/framework/core", "src/framework/commands", "src/framework/api"])):
                    faults.append(f"{rel}:{number}: includes {header}; the core includes no backend")
                own = BACKEND_FOLDER.match(rel)
                other = BACKEND_HEADER.match(header)
                if own and other and other.group(1) not in allowed_backends(own.group(1), gtk):
                    if own.group(1) == SHARED:
                        faults.append(f"{rel}:{number}: includes {header} by path; a GTK backend's own"
                                      " header is included by the name every GTK backend provides")
                    else:
                        faults.append(f"{rel}:{number}: includes {header}, another backend's header")
                quoted = QUOTED.match(line)
                if (own and own.group(1) == SHARED and quoted
                        and not (file.parent / header).is_file() and not (ROOT / "src" / header).is_file()):
                    missing = [name for name in gtk if not (BACKENDS / name / header).is_file()]
                    if missing or not gtk:
                        faults.append(f"{rel}:{number}: includes {header}, which not every GTK backend"
                                      f" provides (missing in: {', '.join(missing) or 'no GTK backend found'})")
                if header.startswith("framework/") and under(rel, NO_FRAMEWORK):
                    faults.append(f"{rel}:{number}: includes {header}; this folder builds without the framework")
    for fault in faults:
        print(fault)
    if not any((ROOT / "src" / "framework" / "core").glob("*.cpp")):
        faults.append("src/framework/core has no sources: wrong root?")
        print(faults[-1])
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
